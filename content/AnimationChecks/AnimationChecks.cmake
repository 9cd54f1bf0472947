# Scripted clip: a script builds a clip from code that slides an orange quad
# from x = -4 to 4 over two seconds, with an event at 1 s that stops it in
# the middle, under an orthographic camera (managed/checks/ClipCheck.cs).
# The description is copied into a source folder of the build beside the
# shader, since the data tool reads only files inside the description's folder.
set(ORREX_ANIMATION_CHECKS_DIR ${CMAKE_BINARY_DIR}/AnimationChecks CACHE INTERNAL "Bundles of the animation checks")
set(scripted_clip_source ${ORREX_ANIMATION_CHECKS_DIR}/ScriptedClipSource)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/RenderChecks/Color.shader ${scripted_clip_source}/Color.shader COPYONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/AnimationChecks/ScriptedClip.json ${scripted_clip_source}/ScriptedClip.json COPYONLY)
orrex_build_data(TARGET animation_check_scripted_clip_data
  DESCRIPTION ${scripted_clip_source}/ScriptedClip.json
  OUT_DIR ${ORREX_ANIMATION_CHECKS_DIR}/ScriptedClip/Data
  OUTPUTS mainData sharedassets0.assets
  INPUTS ${scripted_clip_source}/Color.shader
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_bundle_assemblies(TARGET animation_check_scripted_clip_managed DATA_DIR ${ORREX_ANIMATION_CHECKS_DIR}/ScriptedClip/Data)
add_dependencies(animation_check_scripted_clip_managed animation_check_scripted_clip_data)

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
add_custom_command(OUTPUT ${ORREX_ANIMATION_CHECKS_DIR}/ScriptedClip/Data/Managed
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORREX_MANAGED_OUTPUT_DIR}
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${ORREX_MANAGED_OUTPUT_DIR} ${ORREX_ANIMATION_CHECKS_DIR}/ScriptedClip/Data/Managed
  COMMENT "Linking the scripted clip bundle's Managed folder"
  VERBATIM)
add_custom_target(animation_check_scripted_clip_managed ALL DEPENDS ${ORREX_ANIMATION_CHECKS_DIR}/ScriptedClip/Data/Managed)
add_dependencies(animation_check_scripted_clip_managed animation_check_scripted_clip_data)

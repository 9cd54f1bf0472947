# Script audio: "Voice" plays the tone and its AudioCheck script (managed/checks)
# makes, filters and stops sounds in five timed phases, whose mix the
# Audio tests measure. The description and the tone are gathered in one
# source folder of the build, since the data tool reads only files inside
# the description's folder.
set(ORREX_AUDIO_CHECKS_DIR ${CMAKE_BINARY_DIR}/AudioChecks CACHE INTERNAL "Bundles of the audio checks")
set(audio_check_source ${ORREX_AUDIO_CHECKS_DIR}/Source)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/AudioChecks/ScriptAudio.json ${audio_check_source}/ScriptAudio.json COPYONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/Tone440.wav ${audio_check_source}/Tone440.wav COPYONLY)
orrex_build_data(TARGET audio_check_script_audio_data
  DESCRIPTION ${audio_check_source}/ScriptAudio.json
  OUT_DIR ${ORREX_AUDIO_CHECKS_DIR}/ScriptAudio/Data
  OUTPUTS mainData sharedassets0.assets
  INPUTS ${audio_check_source}/Tone440.wav
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_bundle_assemblies(TARGET audio_check_script_audio_managed DATA_DIR ${ORREX_AUDIO_CHECKS_DIR}/ScriptAudio/Data)
add_dependencies(audio_check_script_audio_managed audio_check_script_audio_data)

# Download check: an orthographic camera over a quad whose unlit material
# shows the readable 8 x 8 white texture "target", and the DownloadCheck
# script (managed/checks), which downloads from the server at
# ORREX_CHECK_URL. Served/ beside Data/ holds what a server of the check
# serves: hello.txt, picture.png (8 x 8 of (32, 160, 224)) and the bundle of
# the text asset "notes" packed compressed (Notes.bundle) and stored
# (NotesRaw.bundle). The description, its shader and pictures are gathered
# in one source folder of the build, since the data tool reads only files
# inside the description's folder.
set(ORREX_WEB_CHECKS_DIR ${CMAKE_BINARY_DIR}/WebChecks CACHE INTERNAL "Bundles of the web checks")
set(web_check_source ${ORREX_WEB_CHECKS_DIR}/Source)
set(web_check_bundle ${ORREX_WEB_CHECKS_DIR}/Download)
set(web_check_served ${web_check_bundle}/Served)
foreach(file Download.json NotesBundle.json Unlit.shader)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/WebChecks/${file} ${web_check_source}/${file} COPYONLY)
endforeach()
add_custom_command(OUTPUT ${web_check_source}/Target.png
  COMMAND make-heightmap-png rgba ffffffff 8 8 ${web_check_source}/Target.png
  DEPENDS make-heightmap-png
  COMMENT "Drawing the download check's target texture"
  VERBATIM)
orrex_build_data(TARGET web_check_download_data
  DESCRIPTION ${web_check_source}/Download.json
  OUT_DIR ${web_check_bundle}/Data
  OUTPUTS mainData sharedassets0.assets
  INPUTS ${web_check_source}/Target.png ${web_check_source}/Unlit.shader
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_build_data(TARGET web_check_download_default_resources_data
  DESCRIPTION ${ORREX_DEFAULT_RESOURCES_DESCRIPTION}
  OUT_DIR ${web_check_bundle}/Data
  OUTPUTS "orrex default resources"
  INPUTS ${ORREX_DEFAULT_RESOURCES_INPUTS}
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine)
add_dependencies(web_check_download_data web_check_download_default_resources_data)
orrex_bundle_assemblies(TARGET web_check_download_assemblies DATA_DIR ${web_check_bundle}/Data)
add_dependencies(web_check_download_assemblies web_check_download_data)

# What the server serves.
orrex_build_data(TARGET web_check_notes_data
  DESCRIPTION ${web_check_source}/NotesBundle.json
  OUT_DIR ${web_check_source}/Notes
  OUTPUTS CustomAssetBundle-notes)
add_custom_command(OUTPUT ${web_check_served}/Notes.bundle ${web_check_served}/NotesRaw.bundle
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_check_served}
  COMMAND $<TARGET_FILE:orrex-data> pack ${web_check_source}/Notes ${web_check_served}/Notes.bundle
  COMMAND $<TARGET_FILE:orrex-data> pack ${web_check_source}/Notes ${web_check_served}/NotesRaw.bundle --uncompressed
  DEPENDS orrex-data ${web_check_source}/Notes/CustomAssetBundle-notes
  COMMENT "Packing the download check's bundles"
  VERBATIM)
add_custom_command(OUTPUT ${web_check_served}/picture.png
  COMMAND make-heightmap-png rgba 20a0e0ff 8 8 ${web_check_served}/picture.png
  DEPENDS make-heightmap-png
  COMMENT "Drawing the download check's picture"
  VERBATIM)
add_custom_command(OUTPUT ${web_check_served}/hello.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/WebChecks/hello.txt ${web_check_served}/hello.txt
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/WebChecks/hello.txt
  COMMENT "Copying the download check's text"
  VERBATIM)
add_custom_target(web_check_download ALL DEPENDS ${web_check_served}/Notes.bundle
  ${web_check_served}/NotesRaw.bundle ${web_check_served}/picture.png ${web_check_served}/hello.txt)
add_dependencies(web_check_download web_check_download_assemblies web_check_notes_data)

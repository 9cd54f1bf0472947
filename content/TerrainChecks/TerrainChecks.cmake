# Terrain checks. Terrain: a 129 x 129 "hills" terrain with a red and a blue
# splat (left and right halves of its alphamap), a grass layer and six box
# trees, seen from above by an orthographic camera. TerrainScripted: the same
# scene, whose script (managed/checks/TerrainAlphamapSwap.cs) swaps the two
# splats. TerrainSeam: two 65 x 65 "ridges" terrains side by side, red west
# and blue east, seen across their seam from the west, named each other's
# neighbours by a script (managed/checks/TerrainNeighbours.cs). The managed
# Terrain component draws them all. The descriptions, their shaders and the
# pictures (make-heightmap-png) are gathered in one source folder of the
# build, since the data tool reads only files inside the description's folder.
set(ORREX_TERRAIN_CHECKS_DIR ${CMAKE_BINARY_DIR}/TerrainChecks CACHE INTERNAL "Bundles of the terrain checks")
set(terrain_check_source ${ORREX_TERRAIN_CHECKS_DIR}/Source)
foreach(description Terrain TerrainScripted TerrainSeam)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/TerrainChecks/${description}.json
                 ${terrain_check_source}/${description}.json COPYONLY)
endforeach()
set(terrain_check_shaders Splatmap-FirstPass Splatmap-AddPass Tree TreeImposter BillboardTree
  BillboardWavingGrass VertexLitDetail WavingGrass)
set(terrain_check_shader_files)
foreach(shader IN LISTS terrain_check_shaders)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/Shaders/TerrainEngine/${shader}.shader
                 ${terrain_check_source}/${shader}.shader COPYONLY)
  list(APPEND terrain_check_shader_files ${terrain_check_source}/${shader}.shader)
endforeach()
# Picture, then its make-heightmap-png arguments, separated by |.
set(terrain_check_pictures
  "hills129.png|grey|hills|129|16"
  "SplatRed.png|rgba|c83c28ff|16|16"
  "SplatBlue.png|rgba|2850c8ff|16|16"
  "SplatAlpha0.png|rgba|ff000000/00ff0000|64|64"
  "Grass.png|rgba|ffffffff|16|16"
  "ridges65.png|grey|ridges|65|16"
  "SeamAlpha0.png|rgba|ff000000|16|16")
set(terrain_check_picture_files)
foreach(entry IN LISTS terrain_check_pictures)
  string(REPLACE "|" ";" entry "${entry}")
  list(POP_FRONT entry picture)
  add_custom_command(OUTPUT ${terrain_check_source}/${picture}
    COMMAND make-heightmap-png ${entry} ${terrain_check_source}/${picture}
    DEPENDS make-heightmap-png
    COMMENT "Drawing the terrain check's ${picture}"
    VERBATIM)
  list(APPEND terrain_check_picture_files ${terrain_check_source}/${picture})
endforeach()
set(terrain_check_data_targets terrain_check_data terrain_scripted_check_data terrain_seam_check_data)
set(terrain_check_bundles Terrain TerrainScripted TerrainSeam)
foreach(target bundle IN ZIP_LISTS terrain_check_data_targets terrain_check_bundles)
  orrex_build_data(TARGET ${target}
    DESCRIPTION ${terrain_check_source}/${bundle}.json
    OUT_DIR ${ORREX_TERRAIN_CHECKS_DIR}/${bundle}/Data
    OUTPUTS mainData sharedassets0.assets
    INPUTS ${terrain_check_picture_files} ${terrain_check_shader_files}
    MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
    ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
  orrex_bundle_assemblies(TARGET ${target}_managed DATA_DIR ${ORREX_TERRAIN_CHECKS_DIR}/${bundle}/Data)
  add_dependencies(${target}_managed ${target})
  add_dependencies(${target} terrain_check_default_resources_${bundle})
endforeach()
foreach(bundle IN LISTS terrain_check_bundles)
  orrex_build_data(TARGET terrain_check_default_resources_${bundle}
    DESCRIPTION ${ORREX_DEFAULT_RESOURCES_DESCRIPTION}
    OUT_DIR ${ORREX_TERRAIN_CHECKS_DIR}/${bundle}/Data
    OUTPUTS "orrex default resources"
    INPUTS ${ORREX_DEFAULT_RESOURCES_INPUTS}
    MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
    ASSEMBLIES managed_OrrexEngine)
endforeach()

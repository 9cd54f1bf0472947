# Cloth drape: a 2 x 2 m sheet of 10 x 10 quads falling from 1.5 m onto a
# sphere collider of radius 0.5 at the origin, drawn by its cloth renderer
# in one unlit colour and seen from above by an orthographic camera. The
# sheet's grid is written into the description at build time
# (make-cloth-grid), in a source folder of the build beside the shader, since
# the data tool reads only files inside the description's folder.
set(cloth_drape_source ${ORREX_PHYSICS_CHECKS_DIR}/ClothDrapeSource)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/RenderChecks/Color.shader ${cloth_drape_source}/Color.shader COPYONLY)
add_custom_command(OUTPUT ${cloth_drape_source}/ClothDrape.json
  COMMAND make-cloth-grid ${CMAKE_CURRENT_SOURCE_DIR}/PhysicsChecks/ClothDrape.json
          ${cloth_drape_source}/ClothDrape.json Sheet 10 2
  DEPENDS make-cloth-grid ${CMAKE_CURRENT_SOURCE_DIR}/PhysicsChecks/ClothDrape.json
  COMMENT "Writing the cloth drape's grid"
  VERBATIM)
orrex_build_data(TARGET physics_check_cloth_drape_data
  DESCRIPTION ${cloth_drape_source}/ClothDrape.json
  OUT_DIR ${ORREX_PHYSICS_CHECKS_DIR}/ClothDrape/Data
  OUTPUTS mainData sharedassets0.assets
  INPUTS ${cloth_drape_source}/Color.shader)

# Scripted cloth: the same sheet and sphere, the sheet carrying a probe that
# holds it without gravity, then pulls it down by an external acceleration.
set(scripted_cloth_source ${ORREX_PHYSICS_CHECKS_DIR}/ScriptedClothSource)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/RenderChecks/Color.shader ${scripted_cloth_source}/Color.shader COPYONLY)
add_custom_command(OUTPUT ${scripted_cloth_source}/ScriptedCloth.json
  COMMAND make-cloth-grid ${CMAKE_CURRENT_SOURCE_DIR}/PhysicsChecks/ScriptedCloth.json
          ${scripted_cloth_source}/ScriptedCloth.json Sheet 10 2
  DEPENDS make-cloth-grid ${CMAKE_CURRENT_SOURCE_DIR}/PhysicsChecks/ScriptedCloth.json
  COMMENT "Writing the scripted cloth's grid"
  VERBATIM)
orrex_build_data(TARGET physics_check_scripted_cloth_data
  DESCRIPTION ${scripted_cloth_source}/ScriptedCloth.json
  OUT_DIR ${ORREX_PHYSICS_CHECKS_DIR}/ScriptedCloth/Data
  OUTPUTS mainData sharedassets0.assets
  INPUTS ${scripted_cloth_source}/Color.shader
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_bundle_assemblies(TARGET physics_check_scripted_cloth_managed DATA_DIR ${ORREX_PHYSICS_CHECKS_DIR}/ScriptedCloth/Data)
add_dependencies(physics_check_scripted_cloth_managed physics_check_scripted_cloth_data)

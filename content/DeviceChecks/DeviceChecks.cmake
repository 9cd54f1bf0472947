# Device services from a script: the DeviceServicesCheck script (managed/checks)
# opens the keyboard, presents a notification, shows a banner, reads the
# generation and plays Data/Raw/clip.mp4, a solid (230, 40, 200) movie of
# 64 x 48 made here by orrex-make-movie.
set(ORREX_DEVICE_CHECKS_DIR ${CMAKE_BINARY_DIR}/DeviceChecks CACHE INTERNAL "Bundles of the device checks")
set(device_check_source ${ORREX_DEVICE_CHECKS_DIR}/Source)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/DeviceChecks/Services.json ${device_check_source}/Services.json COPYONLY)
orrex_build_data(TARGET device_check_services_data
  DESCRIPTION ${device_check_source}/Services.json
  OUT_DIR ${ORREX_DEVICE_CHECKS_DIR}/Services/Data
  OUTPUTS mainData
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
set(device_check_movie ${ORREX_DEVICE_CHECKS_DIR}/Services/Data/Raw/clip.mp4)
add_custom_command(OUTPUT ${device_check_movie}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORREX_DEVICE_CHECKS_DIR}/Services/Data/Raw
  COMMAND orrex-make-movie ${device_check_movie} 64 48 5 40 E628C8
  DEPENDS orrex-make-movie
  COMMENT "Making the device check's movie"
  VERBATIM)
orrex_bundle_assemblies(TARGET device_check_services_assemblies DATA_DIR ${ORREX_DEVICE_CHECKS_DIR}/Services/Data)
add_dependencies(device_check_services_assemblies device_check_services_data)
add_custom_target(device_check_services_managed ALL DEPENDS ${device_check_movie})
add_dependencies(device_check_services_managed device_check_services_assemblies)

# The compass from a script: the CompassCheck script (managed/checks) turns
# the screen and logs each heading the input file's samples give.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/DeviceChecks/Compass.json ${device_check_source}/Compass.json COPYONLY)
orrex_build_data(TARGET device_check_compass_data
  DESCRIPTION ${device_check_source}/Compass.json
  OUT_DIR ${ORREX_DEVICE_CHECKS_DIR}/Compass/Data
  OUTPUTS mainData
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_bundle_assemblies(TARGET device_check_compass_managed DATA_DIR ${ORREX_DEVICE_CHECKS_DIR}/Compass/Data)
add_dependencies(device_check_compass_managed device_check_compass_data)

# Network session: "Player" has a network view (scene view ID 1, reliable
# delta-compressed) observing its NetworkSessionCheck script
# (managed/checks), which plays the server or the client of a two-player
# session on 127.0.0.1 by its environment.
set(ORREX_NETWORK_CHECKS_DIR ${CMAKE_BINARY_DIR}/NetworkChecks CACHE INTERNAL "Bundles of the network checks")
orrex_build_data(TARGET network_check_session_data
  DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/NetworkChecks/Session.json
  OUT_DIR ${ORREX_NETWORK_CHECKS_DIR}/Session/Data
  OUTPUTS mainData
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
add_custom_command(OUTPUT ${ORREX_NETWORK_CHECKS_DIR}/Session/Data/Managed
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORREX_MANAGED_OUTPUT_DIR}
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${ORREX_MANAGED_OUTPUT_DIR} ${ORREX_NETWORK_CHECKS_DIR}/Session/Data/Managed
  COMMENT "Linking the network session bundle's Managed folder"
  VERBATIM)
add_custom_target(network_check_session_managed ALL DEPENDS ${ORREX_NETWORK_CHECKS_DIR}/Session/Data/Managed)
add_dependencies(network_check_session_managed network_check_session_data)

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
orrex_bundle_assemblies(TARGET network_check_session_managed DATA_DIR ${ORREX_NETWORK_CHECKS_DIR}/Session/Data)
add_dependencies(network_check_session_managed network_check_session_data)

# Game Center: a script (managed/checks/SocialCheck.cs) authenticates the
# local user through Social, then reports a score, loads the board, reports
# progress and loads the achievements, each step in the previous one's
# callback. social.json is a device whose GameKit knows Ann, Bo, the board
# "hi" and the achievement "first"; nosocial.json one without GameKit.
set(ORREX_SOCIAL_CHECKS_DIR ${CMAKE_BINARY_DIR}/SocialChecks CACHE INTERNAL "Bundles of the social checks")
orrex_build_data(TARGET social_check_game_center_data
  DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/SocialChecks/GameCenter.json
  OUT_DIR ${ORREX_SOCIAL_CHECKS_DIR}/GameCenter/Data
  OUTPUTS mainData
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_bundle_assemblies(TARGET social_check_game_center_managed DATA_DIR ${ORREX_SOCIAL_CHECKS_DIR}/GameCenter/Data)
add_dependencies(social_check_game_center_managed social_check_game_center_data)

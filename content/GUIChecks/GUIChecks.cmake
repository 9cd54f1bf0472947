# GUI frame: one camera clearing to (0.2, 0.4, 0.6) whose GUIFrameCheck
# script (managed/checks) draws the built-in skin's button style over
# (40, 40, 160, 80) and follows a press on it; the built-in resources beside
# it for the skin. Portrait, 320 x 480.
set(ORREX_GUI_CHECKS_DIR ${CMAKE_BINARY_DIR}/GUIChecks CACHE INTERNAL "Bundles of the GUI checks")
orrex_build_data(TARGET gui_check_frame_data
  DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/GUIChecks/GUIFrame.json
  OUT_DIR ${ORREX_GUI_CHECKS_DIR}/GUIFrame/Data
  OUTPUTS mainData
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_build_data(TARGET gui_check_frame_default_resources_data
  DESCRIPTION ${ORREX_DEFAULT_RESOURCES_DESCRIPTION}
  OUT_DIR ${ORREX_GUI_CHECKS_DIR}/GUIFrame/Data
  OUTPUTS "orrex default resources"
  INPUTS ${ORREX_DEFAULT_RESOURCES_INPUTS}
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine)
orrex_bundle_assemblies(TARGET gui_check_frame_managed DATA_DIR ${ORREX_GUI_CHECKS_DIR}/GUIFrame/Data)
add_dependencies(gui_check_frame_managed gui_check_frame_data gui_check_frame_default_resources_data)

# GUI controls: the same camera with the GUIControlsCheck script, which draws
# a label, a button, a toggle, a slider and a text field with the built-in
# skin and logs what the input file's touches and keyboard lines do to them.
orrex_build_data(TARGET gui_check_controls_data
  DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/GUIChecks/GUIControls.json
  OUT_DIR ${ORREX_GUI_CHECKS_DIR}/GUIControls/Data
  OUTPUTS mainData
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_build_data(TARGET gui_check_controls_default_resources_data
  DESCRIPTION ${ORREX_DEFAULT_RESOURCES_DESCRIPTION}
  OUT_DIR ${ORREX_GUI_CHECKS_DIR}/GUIControls/Data
  OUTPUTS "orrex default resources"
  INPUTS ${ORREX_DEFAULT_RESOURCES_INPUTS}
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine)
orrex_bundle_assemblies(TARGET gui_check_controls_managed DATA_DIR ${ORREX_GUI_CHECKS_DIR}/GUIControls/Data)
add_dependencies(gui_check_controls_managed gui_check_controls_data gui_check_controls_default_resources_data)

# GUI layout: the same camera with the GUILayoutCheck script, which lays out
# buttons in an area and shows a window the input file's touches drag.
orrex_build_data(TARGET gui_check_layout_data
  DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/GUIChecks/GUILayout.json
  OUT_DIR ${ORREX_GUI_CHECKS_DIR}/GUILayout/Data
  OUTPUTS mainData
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_build_data(TARGET gui_check_layout_default_resources_data
  DESCRIPTION ${ORREX_DEFAULT_RESOURCES_DESCRIPTION}
  OUT_DIR ${ORREX_GUI_CHECKS_DIR}/GUILayout/Data
  OUTPUTS "orrex default resources"
  INPUTS ${ORREX_DEFAULT_RESOURCES_INPUTS}
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine)
orrex_bundle_assemblies(TARGET gui_check_layout_managed DATA_DIR ${ORREX_GUI_CHECKS_DIR}/GUILayout/Data)
add_dependencies(gui_check_layout_managed gui_check_layout_data gui_check_layout_default_resources_data)

# GUI elements: a camera with a GUI layer and the picture "Box", a GUI
# texture of a 4 x 4 red texture in the middle of the screen, whose
# GUIElementsCheck script logs the layer's hit tests and its mouse messages.
orrex_build_data(TARGET gui_check_elements_data
  DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/GUIChecks/GUIElements.json
  OUT_DIR ${ORREX_GUI_CHECKS_DIR}/GUIElements/Data
  OUTPUTS mainData
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_build_data(TARGET gui_check_elements_default_resources_data
  DESCRIPTION ${ORREX_DEFAULT_RESOURCES_DESCRIPTION}
  OUT_DIR ${ORREX_GUI_CHECKS_DIR}/GUIElements/Data
  OUTPUTS "orrex default resources"
  INPUTS ${ORREX_DEFAULT_RESOURCES_INPUTS}
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine)
orrex_bundle_assemblies(TARGET gui_check_elements_managed DATA_DIR ${ORREX_GUI_CHECKS_DIR}/GUIElements/Data)
add_dependencies(gui_check_elements_managed gui_check_elements_data gui_check_elements_default_resources_data)

# The permission prompt: a landscape screen (480 x 320) clearing to
# (0.2, 0.4, 0.6) whose PermissionCheck script requests mode 4 at start; the
# engine's dialog draws its window from the built-in resources.
orrex_build_data(TARGET gui_check_permission_data
  DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/GUIChecks/Permission.json
  OUT_DIR ${ORREX_GUI_CHECKS_DIR}/Permission/Data
  OUTPUTS mainData
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
orrex_build_data(TARGET gui_check_permission_default_resources_data
  DESCRIPTION ${ORREX_DEFAULT_RESOURCES_DESCRIPTION}
  OUT_DIR ${ORREX_GUI_CHECKS_DIR}/Permission/Data
  OUTPUTS "orrex default resources"
  INPUTS ${ORREX_DEFAULT_RESOURCES_INPUTS}
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine)
orrex_bundle_assemblies(TARGET gui_check_permission_managed DATA_DIR ${ORREX_GUI_CHECKS_DIR}/Permission/Data)
add_dependencies(gui_check_permission_managed gui_check_permission_data gui_check_permission_default_resources_data)

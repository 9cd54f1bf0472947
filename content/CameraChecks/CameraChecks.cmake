# Camera texture: a quad filling an orthographic view shows the back camera,
# which its script (managed/checks/WebCamCheck.cs) plays and reads. The device
# profile camera-phone.json and its cameras' solid frames are written beside
# the bundle: "Front" (0, 128, 255), "Back" (255, 96, 0).
set(ORREX_CAMERA_CHECKS_DIR ${CMAKE_BINARY_DIR}/CameraChecks CACHE INTERNAL "Bundles of the camera texture checks")
set(webcam_check_dir ${ORREX_CAMERA_CHECKS_DIR}/WebCam)
orrex_build_data(TARGET camera_check_webcam_data
  DESCRIPTION ${CMAKE_CURRENT_SOURCE_DIR}/CameraChecks/WebCam.json
  OUT_DIR ${webcam_check_dir}/Data
  OUTPUTS mainData sharedassets0.assets
  INPUTS ${CMAKE_CURRENT_SOURCE_DIR}/CameraChecks/WebCam.shader
  MANAGED ${ORREX_MANAGED_OUTPUT_DIR}
  ASSEMBLIES managed_OrrexEngine managed_OrrexChecks)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/CameraChecks/camera-phone.json.in ${webcam_check_dir}/camera-phone.json COPYONLY)
add_custom_command(OUTPUT ${webcam_check_dir}/Frames/Front/frame0.png ${webcam_check_dir}/Frames/Back/frame0.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${webcam_check_dir}/Frames/Front ${webcam_check_dir}/Frames/Back
  COMMAND make-heightmap-png rgba 0080FFFF 64 48 ${webcam_check_dir}/Frames/Front/frame0.png
  COMMAND make-heightmap-png rgba FF6000FF 64 48 ${webcam_check_dir}/Frames/Back/frame0.png
  DEPENDS make-heightmap-png
  COMMENT "Writing the camera texture check's frames"
  VERBATIM)
orrex_bundle_assemblies(TARGET camera_check_webcam_assemblies DATA_DIR ${webcam_check_dir}/Data)
add_dependencies(camera_check_webcam_assemblies camera_check_webcam_data)
add_custom_target(camera_check_webcam_managed ALL DEPENDS
  ${webcam_check_dir}/Frames/Front/frame0.png ${webcam_check_dir}/Frames/Back/frame0.png)
add_dependencies(camera_check_webcam_managed camera_check_webcam_assemblies)

# cmake -DBUILD_DIR=<build> -P CheckBundleAssemblies.cmake
#
# Every bundle the build made (a folder with Data/mainData) holds its own
# assemblies: its Data/Managed is a folder, not a link to the build's folder
# of assemblies, and when the bundle has an assembly record its assemblies
# (".dll") and native images (".dll.so") are exactly the ones it lists.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/AssemblyRecordNames.cmake)
# Bundles sit up to four folders below the build's root.
file(GLOB main_data LIST_DIRECTORIES false ${BUILD_DIR}/Data/mainData ${BUILD_DIR}/*/Data/mainData
     ${BUILD_DIR}/*/*/Data/mainData ${BUILD_DIR}/*/*/*/Data/mainData ${BUILD_DIR}/*/*/*/*/Data/mainData)
set(checked 0)
set(failures)
foreach(file IN LISTS main_data)
  get_filename_component(data ${file} DIRECTORY)
  get_filename_component(data_name ${data} NAME)
  # Temporary copies of tests and the game's staging area are not bundles of the build.
  if(NOT data_name STREQUAL "Data" OR data MATCHES "/GameContent/work/" OR NOT EXISTS ${data}/Managed)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  if(IS_SYMLINK ${data}/Managed)
    list(APPEND failures "${data}/Managed is a link")
    continue()
  endif()
  if(NOT EXISTS ${data}/assemblies.crc)
    continue()
  endif()
  orrex_assembly_record_names(${data}/assemblies.crc recorded)
  file(GLOB present RELATIVE ${data}/Managed ${data}/Managed/*.dll ${data}/Managed/*.dll.so)
  list(SORT recorded)
  list(SORT present)
  if(NOT recorded STREQUAL present)
    list(APPEND failures "${data}/Managed holds [${present}], its record lists [${recorded}]")
  endif()
endforeach()
if(checked LESS 10)
  list(APPEND failures "only ${checked} bundles found under ${BUILD_DIR}")
endif()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${checked} bundles hold their own assemblies")

# cmake -DDATA_DIR=<bundle>/Data -DMANAGED_DIR=<folder> -P LayOutBundleAssemblies.cmake
#
# Makes <bundle>/Data/Managed hold exactly the assemblies the bundle's record
# (DATA_DIR/assemblies.crc, written by orrex-data build) lists, copied from
# MANAGED_DIR with their debug files (.mdb). Anything else there goes,
# a link left in its place by an older build included.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/AssemblyRecordNames.cmake)
set(managed ${DATA_DIR}/Managed)
if(IS_SYMLINK ${managed})
  file(REMOVE ${managed})
endif()
if(NOT EXISTS ${DATA_DIR}/assemblies.crc)
  message(FATAL_ERROR "${DATA_DIR} has no assembly record to lay its Managed folder out from")
endif()
orrex_assembly_record_names(${DATA_DIR}/assemblies.crc recorded)
set(wanted)
foreach(name IN LISTS recorded)
  list(APPEND wanted "${name}")
  if(EXISTS "${MANAGED_DIR}/${name}.mdb")
    list(APPEND wanted "${name}.mdb")
  endif()
endforeach()
file(MAKE_DIRECTORY ${managed})
file(GLOB present RELATIVE ${managed} ${managed}/*)
foreach(name IN LISTS present)
  if(NOT name IN_LIST wanted)
    file(REMOVE_RECURSE "${managed}/${name}")
  endif()
endforeach()
foreach(name IN LISTS wanted)
  file(COPY_FILE "${MANAGED_DIR}/${name}" "${managed}/${name}" ONLY_IF_DIFFERENT)
endforeach()

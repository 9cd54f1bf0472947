# cmake -DDATA_DIR=<bundle>/Data -DMANAGED_DIR=<folder> [-DAOT=ON] [-DLINKED=a.dll,...]
#       -P LayOutBundleAssemblies.cmake
#
# Makes <bundle>/Data/Managed hold exactly the assemblies the bundle's record
# (DATA_DIR/assemblies.crc, written by orrex-data build) lists, copied from
# MANAGED_DIR with their debug files (.mdb). Anything else there goes,
# a link left in its place by an older build included. With AOT, each
# assembly's native image (X.dll.so) is a link to MANAGED_DIR's, where the
# build makes it, except for the LINKED assemblies, whose modules the player
# holds.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/AssemblyRecordNames.cmake)
set(managed ${DATA_DIR}/Managed)
if(IS_SYMLINK ${managed})
  file(REMOVE ${managed})
endif()
if(NOT EXISTS ${DATA_DIR}/assemblies.crc)
  message(FATAL_ERROR "${DATA_DIR} has no assembly record to lay its Managed folder out from")
endif()
string(REPLACE "," ";" LINKED "${LINKED}")
orrex_assembly_record_names(${DATA_DIR}/assemblies.crc recorded)
set(wanted)
set(linked)
foreach(name IN LISTS recorded)
  list(APPEND wanted "${name}")
  if(EXISTS "${MANAGED_DIR}/${name}.mdb")
    list(APPEND wanted "${name}.mdb")
  endif()
  if(AOT AND NOT name IN_LIST LINKED)
    list(APPEND linked "${name}.so")
  endif()
endforeach()
file(MAKE_DIRECTORY ${managed})
file(GLOB present RELATIVE ${managed} ${managed}/*)
foreach(name IN LISTS present)
  if(NOT name IN_LIST wanted OR name IN_LIST linked)
    file(REMOVE_RECURSE "${managed}/${name}")
  endif()
endforeach()
foreach(name IN LISTS wanted)
  file(COPY_FILE "${MANAGED_DIR}/${name}" "${managed}/${name}" ONLY_IF_DIFFERENT)
endforeach()
# An image may be made after this step: the link waits for it.
foreach(name IN LISTS linked)
  file(CREATE_LINK "${MANAGED_DIR}/${name}" "${managed}/${name}" SYMBOLIC)
endforeach()

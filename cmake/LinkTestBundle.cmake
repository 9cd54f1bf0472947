# cmake -DBASE=<bundle> -DBUNDLE=<folder> -DMANAGED_DIR=<folder> -DASSEMBLIES=<a.dll,...>
#       [-DDATA_ONLY=ON] -P LinkTestBundle.cmake
#
# A test's own bundle: BUNDLE made anew of links to each file of the bundle
# BASE (its Data folder's and its Managed folder's one by one), and in its
# Managed folder links to the test's ASSEMBLIES (and their .mdb) of
# MANAGED_DIR. The base's assembly record stays out: it does not list the
# test's assemblies, so the test bundle loads unchecked.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${BUNDLE})
file(MAKE_DIRECTORY ${BUNDLE}/Data/Managed)
# The sample bundle is the build folder itself (-DDATA_ONLY=ON): only its
# Data folder is the bundle's.
if(NOT DATA_ONLY)
  file(GLOB entries RELATIVE ${BASE} ${BASE}/*)
  foreach(name IN LISTS entries)
    if(NOT name STREQUAL "Data")
      file(CREATE_LINK "${BASE}/${name}" "${BUNDLE}/${name}" SYMBOLIC)
    endif()
  endforeach()
endif()
file(GLOB entries RELATIVE ${BASE}/Data ${BASE}/Data/*)
foreach(name IN LISTS entries)
  if(NOT name STREQUAL "Managed" AND NOT name STREQUAL "assemblies.crc")
    file(CREATE_LINK "${BASE}/Data/${name}" "${BUNDLE}/Data/${name}" SYMBOLIC)
  endif()
endforeach()
file(GLOB entries RELATIVE ${BASE}/Data/Managed ${BASE}/Data/Managed/*)
foreach(name IN LISTS entries)
  file(CREATE_LINK "${BASE}/Data/Managed/${name}" "${BUNDLE}/Data/Managed/${name}" SYMBOLIC)
endforeach()
string(REPLACE "," ";" ASSEMBLIES "${ASSEMBLIES}")
# With their compiled images where the build makes them, so that the player
# runs the bundle ahead of time only like the base.
foreach(name IN LISTS ASSEMBLIES)
  set(files "${name}" "${name}.mdb")
  if(EXISTS "${MANAGED_DIR}/${name}.so")
    list(APPEND files "${name}.so")
  endif()
  foreach(file IN LISTS files)
    if(NOT EXISTS "${BUNDLE}/Data/Managed/${file}")
      file(CREATE_LINK "${MANAGED_DIR}/${file}" "${BUNDLE}/Data/Managed/${file}" SYMBOLIC)
    endif()
  endforeach()
endforeach()

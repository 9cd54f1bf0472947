# The globs' check (cmake/GlobLists.cmake): runs every glob of the
# configuration again and fails, naming the files, when one finds other
# files than it did when CMake last ran.
#
#   cmake -DLISTS=<build>/glob-lists.cmake [-DSTAMP=file] -P CheckGlobLists.cmake
#
# With STAMP (the build's check) it touches STAMP when the lists hold, and
# LISTS when they do not, so that the next build runs CMake again.
if(NOT LISTS OR NOT EXISTS "${LISTS}")
  message(FATAL_ERROR "CheckGlobLists: no glob lists at '${LISTS}' (give -DLISTS=<build>/glob-lists.cmake)")
endif()

set(orrex_new_files)
set(orrex_removed_files)

function(orrex_check_glob mode arguments recorded)
  file(${mode} found ${arguments})
  list(SORT found)
  set(new ${found})
  set(removed ${recorded})
  if(recorded)
    list(REMOVE_ITEM new ${recorded})
  endif()
  if(found)
    list(REMOVE_ITEM removed ${found})
  endif()
  set(orrex_new_files ${orrex_new_files} ${new} PARENT_SCOPE)
  set(orrex_removed_files ${orrex_removed_files} ${removed} PARENT_SCOPE)
endfunction()

include(${LISTS})

if(orrex_new_files OR orrex_removed_files)
  list(REMOVE_DUPLICATES orrex_new_files)
  list(REMOVE_DUPLICATES orrex_removed_files)
  set(text "")
  foreach(file IN LISTS orrex_new_files)
    string(APPEND text "\n  new: ${file}")
  endforeach()
  foreach(file IN LISTS orrex_removed_files)
    string(APPEND text "\n  removed: ${file}")
  endforeach()
  get_filename_component(build ${LISTS} DIRECTORY)
  if(STAMP)
    file(TOUCH ${LISTS})
    message(FATAL_ERROR "re-run cmake: new/removed files since the last configure; the next build runs it (or: cmake ${build}):${text}")
  endif()
  message(FATAL_ERROR "re-run cmake: new/removed files since the last configure (cmake ${build}):${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()

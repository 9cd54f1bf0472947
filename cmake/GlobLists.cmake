# Files found by globbing, checked by the build and the suite instead of
# before every build. A glob with CONFIGURE_DEPENDS is run again before every
# build, and Ninja then cannot tell without running CMake whether the build
# files are still current: every `ninja -n` stopped at "Re-running CMake".
# So the lists are found once, at configure time, and checked again:
# - by the build, whenever an entry of a globbed folder was added or removed
#   (the folders' times are the step's inputs, so an edit in place does not
#   run it; an editor that saves by renaming a new file over the old does):
#   it fails naming the new and removed files, and the next build runs CMake
#   again;
# - by the GlobLists test, which fails the same way.
#
#   orrex_glob(OUT GLOB|GLOB_RECURSE [file(GLOB) arguments...])
#       file(GLOB ...) into OUT, sorted, and remembered for the checks.
#   orrex_write_glob_lists()
#       called once at the end of the root CMakeLists.txt, after the last
#       glob: writes what was found, adds the build's check and the test.
include_guard(GLOBAL)

function(orrex_glob out mode)
  if(NOT mode MATCHES "^GLOB(_RECURSE)?$")
    message(FATAL_ERROR "orrex_glob(${out} ${mode} ...): give GLOB or GLOB_RECURSE")
  endif()
  file(${mode} found ${ARGN})
  list(SORT found)
  # One call of the check script per glob, its arguments bracketed so that
  # no path is read as a list or a variable.
  set(call "orrex_check_glob(${mode}\n  [==[${ARGN}]==]\n  [==[${found}]==])\n")
  set_property(GLOBAL APPEND_STRING PROPERTY ORREX_GLOB_CALLS "${call}")
  # The folders whose entries the glob reads: each pattern's folder up to
  # its first wildcard, and every folder below it where the glob descends.
  set(folders)
  set(skip_next FALSE)
  foreach(argument IN LISTS ARGN)
    if(skip_next)
      set(skip_next FALSE)
      continue()
    elseif(argument MATCHES "^(LIST_DIRECTORIES|RELATIVE)$")
      set(skip_next TRUE)
      continue()
    elseif(argument STREQUAL "FOLLOW_SYMLINKS")
      continue()
    endif()
    string(REGEX REPLACE "/[^/]*[][*?].*$" "" base "${argument}")
    if(NOT IS_DIRECTORY "${base}")
      continue()
    endif()
    list(APPEND folders ${base})
    string(LENGTH "${base}" base_length)
    string(SUBSTRING "${argument}" ${base_length} -1 rest)
    if(mode STREQUAL "GLOB_RECURSE" OR rest MATCHES "^/.*[][*?].*/")
      file(GLOB_RECURSE below LIST_DIRECTORIES true ${base}/*)
      foreach(entry IN LISTS below)
        if(IS_DIRECTORY "${entry}")
          list(APPEND folders ${entry})
        endif()
      endforeach()
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ORREX_GLOB_FOLDERS ${folders})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(orrex_write_glob_lists)
  set(lists ${CMAKE_BINARY_DIR}/glob-lists.cmake)
  get_property(calls GLOBAL PROPERTY ORREX_GLOB_CALLS)
  get_property(folders GLOBAL PROPERTY ORREX_GLOB_FOLDERS)
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  # Rewritten only when a list changed, so a re-run of CMake that finds the
  # same files leaves its time alone. The build's check touches it when the
  # tree has other files, which makes the next build run CMake.
  file(CONFIGURE OUTPUT ${lists}
    CONTENT "# The globs of this configuration and what they found (cmake/GlobLists.cmake).\n${calls}"
    @ONLY)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lists})
  set(checker ${CMAKE_SOURCE_DIR}/cmake/CheckGlobLists.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/glob-lists.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLISTS=${lists} -DSTAMP=${stamp} -P ${checker}
    DEPENDS ${lists} ${checker} ${folders}
    COMMENT "Checking the globbed file lists against the tree"
    VERBATIM)
  add_custom_target(glob_lists_check ALL DEPENDS ${stamp})
  add_test(NAME GlobLists COMMAND ${CMAKE_COMMAND} -DLISTS=${lists} -P ${checker})
  set_tests_properties(GlobLists PROPERTIES LABELS GlobLists)
endfunction()

# The engine's library graph as this configuration made it, for the layering
# check (tools/library-layers): each orrex_ static library with its folder,
# the engine libraries it links and its sources. Test and benchmark support
# libraries (under tests/ and bench/) sit above everything and are left out.
#
#   orrex_write_library_graph(FILE)
#       called once at the end of the root CMakeLists.txt, when every target
#       has its final link list and sources.
include_guard(GLOBAL)

function(orrex_collect_targets dir output)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orrex_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${output} ${targets} PARENT_SCOPE)
endfunction()

function(orrex_write_library_graph file)
  orrex_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(text "")
  foreach(target IN LISTS targets)
    if(NOT target MATCHES "^orrex_(.+)$")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel_dir ${CMAKE_SOURCE_DIR} ${dir})
    if(NOT type STREQUAL "STATIC_LIBRARY" OR rel_dir MATCHES "^(tests|bench)(/|$)")
      continue()
    endif()
    if(rel_dir STREQUAL "")
      set(rel_dir ".")
    endif()
    string(APPEND text "library\t${name}\t${rel_dir}\n")
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      # Generator expressions are kept whole; the check reads the library
      # names out of them.
      string(REGEX MATCHALL "orrex_[A-Za-z0-9_]+" names "${link}")
      foreach(link_name IN LISTS names)
        string(REGEX REPLACE "^orrex_" "" link_name ${link_name})
        string(APPEND text "link\t${name}\t${link_name}\n")
      endforeach()
    endforeach()
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "^\\$<")
        string(APPEND text "source\t${name}\t${source}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

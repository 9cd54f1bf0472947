# What each engine library sees of the others: its own headers and the
# libraries' public headers (orrex_add_public_headers), nothing else, so that
# an include of another library's private header does not compile. Headers
# keep their paths from the source root: the build folder holds a tree of
# links to every public header, "front/", and one to each library's own
# headers, "include/<Name>/". Log lines name a header by its source path.
# Tests, benchmarks and tools include from the source root itself. The build
# refuses another library's private header reached by a relative path.
#
#   orrex_make_front_doors()
#       called once at the end of the root CMakeLists.txt, when every library
#       has its sources and public headers.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/GlobLists.cmake)

function(orrex_link_header tree header)
  file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${header})
  get_filename_component(folder ${tree}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${header} ${tree}/${path} SYMBOLIC)
endfunction()

# A tree's headers are named by their source paths in log lines, whether the
# compiler is handed the tree's absolute path or, through ccache, the one
# relative to the build folder.
function(orrex_tree_source_maps tree output)
  orrex_log_source_maps(${tree} absolute)
  file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${tree})
  orrex_log_source_maps(${relative} relative)
  set(${output} ${absolute} ${relative} PARENT_SCOPE)
endfunction()

# The engine's libraries (orrex_ static or shared libraries outside tests/ and bench/).
function(orrex_engine_libraries output)
  orrex_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(libraries)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel_dir ${CMAKE_SOURCE_DIR} ${dir})
    if(target MATCHES "^orrex_" AND type MATCHES "^(STATIC|SHARED)_LIBRARY$" AND NOT rel_dir MATCHES "^(tests|bench)(/|$)")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  set(${output} ${libraries} PARENT_SCOPE)
endfunction()

function(orrex_make_front_doors)
  set(front ${CMAKE_BINARY_DIR}/front)
  file(REMOVE_RECURSE ${front} ${CMAKE_BINARY_DIR}/include)
  orrex_tree_source_maps(${front} front_maps)
  orrex_engine_libraries(targets)
  set(checked)
  set(library_dirs)
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    list(APPEND library_dirs ${dir})
  endforeach()
  foreach(target IN LISTS targets)
    string(REGEX REPLACE "^orrex_" "" name ${target})
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(public ${target} ORREX_PUBLIC_HEADERS)
    if(public)
      foreach(header IN LISTS public)
        orrex_link_header(${front} ${header})
      endforeach()
    endif()
    # Its own headers: those below its folder, other libraries' folders left
    # out, and those of every other folder its sources are in.
    orrex_glob(headers GLOB_RECURSE LIST_DIRECTORIES false
      ${dir}/*.h ${dir}/*.hpp ${dir}/*.inl ${dir}/*.inc ${dir}/*.def)
    foreach(header IN LISTS headers)
      set(nested FALSE)
      foreach(other IN LISTS library_dirs)
        if(NOT other STREQUAL dir)
          string(FIND "${header}" "${other}/" at)
          if(at EQUAL 0)
            set(nested TRUE)
          endif()
        endif()
      endforeach()
      if(NOT nested)
        orrex_link_header(${CMAKE_BINARY_DIR}/include/${name} ${header})
        list(APPEND checked ${header})
      endif()
    endforeach()
    set(folders)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
      get_filename_component(folder ${source} DIRECTORY)
      string(FIND "${folder}/" "${CMAKE_BINARY_DIR}/" in_build)
      if(NOT in_build EQUAL 0)
        list(APPEND folders ${folder})
        list(APPEND checked ${source})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(own ${CMAKE_BINARY_DIR}/include/${name})
    foreach(folder IN LISTS folders)
      orrex_glob(headers GLOB ${folder}/*.h ${folder}/*.hpp ${folder}/*.inl ${folder}/*.inc ${folder}/*.def)
      foreach(header IN LISTS headers)
        orrex_link_header(${own} ${header})
      endforeach()
    endforeach()
    orrex_tree_source_maps(${own} own_maps)
    target_include_directories(${target} PRIVATE ${own} PUBLIC ${front})
    target_compile_options(${target} PRIVATE ${own_maps} PUBLIC ${front_maps})
  endforeach()

  # A file's include is looked for beside it first, so another library's
  # private header named by a relative path ("../GfxDevice/BatchGeometry.h")
  # compiles past the front doors; the build refuses it, naming the line.
  if(TARGET library-layers)
    list(REMOVE_DUPLICATES checked)
    set(stamp ${CMAKE_BINARY_DIR}/relative-includes.checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND library-layers --root ${CMAKE_SOURCE_DIR} --graph ${CMAKE_BINARY_DIR}/library-graph.txt --relative-includes
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS library-layers ${CMAKE_BINARY_DIR}/library-graph.txt ${checked}
      COMMENT "Checking that no library reaches another's private header by a relative path"
      VERBATIM)
    add_custom_target(orrex_relative_includes ALL DEPENDS ${stamp})
  endif()
endfunction()

# The compiler cache (docs/running.md, "Build times"): ccache in front of the C and
# C++ compilers when it is installed, set up so that a clone in any other
# folder of the same machine hits what this one compiled.
#
#   ORREX_CCACHE          on by default when ccache is found
#   ORREX_CCACHE_MAXSIZE  the least cache size the build runs with (a whole
#                         build with its fuzz copies takes about 0.3 GB of
#                         compressed cache, so this keeps a few dozen); a
#                         smaller configured size is raised to it for the
#                         build's calls only
#
# A compiler launcher given on the command line
# (-DCMAKE_CXX_COMPILER_LAUNCHER=...) is kept as it is.
#
# What makes another folder hit:
# - CCACHE_BASEDIR is the source root: ccache rewrites every absolute path
#   below it on the compiler's command line into one relative to the build
#   folder (the compilers' working folder under Ninja), so the command lines
#   and the objects of two clones are the same;
# - CCACHE_NOHASHDIR, and -fdebug-prefix-map of the build folder to ".": the
#   working folder is neither hashed nor written into the debug information;
# - a second set of -fmacro-prefix-map, of that relative path of the source
#   root (orrex_log_source_maps):
#   __FILE__ is then the relative path ccache hands the compiler, which the
#   absolute map of OrrexTargets.cmake no longer matches; without it log
#   entries would name "../Runtime/..." instead of "Runtime/..."
#   (PersistentManagerTests and TouchTableTest check those names).
include_guard(GLOBAL)

find_program(ORREX_CCACHE_PROGRAM ccache)
if(ORREX_CCACHE_PROGRAM)
  set(orrex_ccache_default ON)
else()
  set(orrex_ccache_default OFF)
endif()
option(ORREX_CCACHE "Compile through ccache (found: ${ORREX_CCACHE_PROGRAM})" ${orrex_ccache_default})
set(ORREX_CCACHE_MAXSIZE "8G" CACHE STRING "Smallest ccache size the build runs with")

# orrex_ccache_size_bytes(OUT SIZE): SIZE as ccache writes it (8G, 5.0 GB,
# 40.0G, 500M, 1Ti) in bytes, for comparing.
function(orrex_ccache_size_bytes out size)
  string(REGEX MATCH "^([0-9.]+) *([kMGT]?)(i?)" _ "${size}")
  set(value ${CMAKE_MATCH_1})
  set(unit ${CMAKE_MATCH_2})
  if(value STREQUAL "")
    set(${out} 0 PARENT_SCOPE)
    return()
  endif()
  if(unit STREQUAL "")
    set(unit G)
  endif()
  string(REGEX REPLACE "\\..*" "" whole "${value}")
  set(mega 0)
  if(unit STREQUAL "k")
    set(mega 0)
  elseif(unit STREQUAL "M")
    set(mega ${whole})
  elseif(unit STREQUAL "G")
    math(EXPR mega "${whole} * 1000")
  elseif(unit STREQUAL "T")
    math(EXPR mega "${whole} * 1000000")
  endif()
  set(${out} ${mega} PARENT_SCOPE)
endfunction()

if(ORREX_CCACHE AND ORREX_CCACHE_PROGRAM
   AND NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED CMAKE_C_COMPILER_LAUNCHER)
  set(environment CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1)
  execute_process(COMMAND ${ORREX_CCACHE_PROGRAM} --get-config max_size
                  OUTPUT_VARIABLE configured OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  orrex_ccache_size_bytes(have "${configured}")
  orrex_ccache_size_bytes(need "${ORREX_CCACHE_MAXSIZE}")
  if(NOT failed AND NOT configured STREQUAL "0" AND have LESS need)
    list(APPEND environment CCACHE_MAXSIZE=${ORREX_CCACHE_MAXSIZE})
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER env ${environment} ${ORREX_CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER env ${environment} ${ORREX_CCACHE_PROGRAM})
  file(RELATIVE_PATH relative_source "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
  string(REGEX REPLACE "/$" "" relative_source "${relative_source}")
  if(NOT relative_source STREQUAL "")
    orrex_log_source_maps(${relative_source} relative_source_maps)
    add_compile_options(${relative_source_maps})
  endif()
  add_compile_options(-fdebug-prefix-map=${CMAKE_BINARY_DIR}=.)
  message(STATUS "Compiling through ccache (${ORREX_CCACHE_PROGRAM}, base folder ${CMAKE_SOURCE_DIR})")
endif()

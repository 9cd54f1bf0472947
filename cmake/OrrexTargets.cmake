# Target helpers shared by every subsystem folder.
#
#   orrex_add_library(Name SOURCES ... [PUBLIC_HEADERS ...] [DEPENDS Other ...] [LIBS ...])
#       library orrex_Name, static (shared with ORREX_SHARED_LIBS); DEPENDS
#       names other orrex libraries, PUBLIC_HEADERS its front door
#       (orrex_add_public_headers).
#   orrex_add_test(Name LABEL Label SOURCES ... [LIBS ...] [TIMEOUT s] [NO_MAIN])
#       GoogleTest executable registered with CTest under LABEL.
#   orrex_add_benchmark(Name SOURCES ... [LIBS ...])
#       Google Benchmark executable in bench/.
#   orrex_test_paths(Target NAME path [NAME path ...])
#       compile definitions naming files or folders of the build or source
#       tree, which the code reads with TestPath() (tests/Support/TestPaths.h).
#   orrex_add_found_subfolders()
#       adds every folder of the current source folder that has a
#       CMakeLists.txt, in name order.

include(${CMAKE_CURRENT_LIST_DIR}/GlobLists.cmake)

set(ORREX_WARNINGS -Wall -Wextra)
if(ORREX_WERROR)
  list(APPEND ORREX_WARNINGS -Werror)
endif()

# Floating-point results must not change between builds.
add_compile_options(-ffp-contract=off)
# A library split out of a shared folder, or moved out of another library's
# folder, keeps the source names its log lines had there.
set(ORREX_LOG_SOURCE_FOLDERS
  PlatformDependent/NativeKit=PlatformDependent/iPhonePlayer
  PlatformDependent/iPhoneNotificationConversions=PlatformDependent/iPhonePlayer
  PlatformDependent/iPhoneVideoTexture=PlatformDependent/iPhonePlayer
  Runtime/AnimationCurves=Runtime/Animation
  Runtime/ClassRegistry=Runtime/BaseClasses
  Runtime/ClothRenderer=Runtime/Filters/Misc
  Runtime/Core/Allocator=Runtime/Allocator
  Runtime/Core/Threads=Runtime/Threads
  Runtime/Core/Utilities=Runtime/Utilities
  Runtime/EngineHooks=Runtime/Misc
  Runtime/Fonts=Runtime/Filters/Misc
  Runtime/GUIManager=Runtime/GUI
  Runtime/GUIStyle=Runtime/GUI
  Runtime/Heightmap=Runtime/Graphics/Heightmap
  Runtime/Image=Runtime/Graphics
  Runtime/Kernels=Runtime/Filters/Kernels
  Runtime/LineRenderers=Runtime/Filters/Misc
  Runtime/Mesh=Runtime/Filters/Mesh
  Runtime/MeshDrawing=Runtime/Graphics
  Runtime/MeshRenderer=Runtime/Filters/Mesh
  Runtime/MeshSkinning=Runtime/Filters/Mesh
  Runtime/ParticleSystem=Runtime/Graphics/ParticleSystem
  Runtime/Particles=Runtime/Filters/Particles
  Runtime/Player=Runtime/Misc
  Runtime/Projector=Runtime/Camera/Projector
  Runtime/PropertyNames=Runtime/Shaders
  Runtime/RenderLayers=Runtime/Camera/RenderLayers
  Runtime/SerializeTransfer=Runtime/Serialize
  Runtime/Settings=Runtime/Misc
  Runtime/ShaderAssets=Runtime/Shaders
  Runtime/SkinnedMesh=Runtime/Filters/Mesh
  Runtime/Strips=Runtime/Filters/Strips
  Runtime/Text=Runtime/Filters/Misc
  Runtime/TextAssets=Runtime/Scripting
  Runtime/Texture=Runtime/Graphics
  Runtime/Transform=Runtime/Graphics
  tools/data-builder=tools/orrex-data
  tools/navmesh-soup-builder=tools/orrex-data
  tools/truetype-import=tools/orrex-data
  tools/web-data-writer=tools/orrex-data
)

# The maps that make the paths below prefix, as the compiler is handed them,
# the source paths log lines name (relative to the repository root, moved
# folders by their old names; a later map wins over an earlier one).
function(orrex_log_source_maps prefix output)
  set(maps -fmacro-prefix-map=${prefix}/=)
  foreach(pair IN LISTS ORREX_LOG_SOURCE_FOLDERS)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 folder)
    list(GET pair 1 logged_as)
    list(APPEND maps -fmacro-prefix-map=${prefix}/${folder}/=${logged_as}/)
  endforeach()
  set(${output} ${maps} PARENT_SCOPE)
endfunction()
orrex_log_source_maps(${CMAKE_SOURCE_DIR} orrex_source_maps)
add_compile_options(${orrex_source_maps})

# Links through LLVM's lld when it is there: it links the test executables,
# which take in most of the engine with its debug information, several
# times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ORREX_HAVE_LLD)
option(ORREX_LLD "Link with lld (found: ${ORREX_HAVE_LLD})" ${ORREX_HAVE_LLD})
if(ORREX_LLD AND ORREX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Debug information stays beside the objects (-gsplit-dwarf: one .dwo file
# per object, which gdb reads from the build folder) instead of being copied
# into every executable: each test executable links most of the engine, and
# with its debug information inside, the 300 executables of a build took
# 18 GB and most of their link time. Not in the sanitized builds, whose
# reports read the debug information of the executable itself.
set(orrex_split_dwarf_default OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$" AND NOT ORREX_SANITIZE AND NOT ORREX_TSAN)
  set(orrex_split_dwarf_default ON)
endif()
option(ORREX_SPLIT_DWARF "Keep debug information in .dwo files beside the objects" ${orrex_split_dwarf_default})
# GCC adds name tables to split objects for a debugger's index; lld makes
# that index (--gdb-index) instead of copying the tables, which took 26 MB
# of a 38 MB test executable.
if(ORREX_SPLIT_DWARF)
  add_compile_options(-gsplit-dwarf)
  if(ORREX_LLD AND ORREX_HAVE_LLD)
    add_link_options(-Wl,--gdb-index)
  endif()
endif()

# Test and benchmark code gets line tables only (-g1: file and line in
# stack traces and debuggers, no variables or types): they compile faster and
# link much faster; the engine libraries keep the build type's full -g.
set(ORREX_TEST_DEBUG_OPTIONS)
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
  set(ORREX_TEST_DEBUG_OPTIONS -g1)
endif()

if(ORREX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ORREX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The developer's build (CMakePresets.json, "developer"; docs/running.md,
# "The edit-build-test loop"): the engine's libraries as shared objects,
# and an executable is not linked again when only a shared library it links
# changed, so a change inside one library relinks that library alone, where
# the static build relinks every executable above it. CI and the player's
# shipped build stay static. The objects are position-independent either
# way (CMAKE_POSITION_INDEPENDENT_CODE), so both builds share the compiler
# cache.
option(ORREX_SHARED_LIBS "Build the engine's libraries as shared objects (a developer's build)" OFF)
if(ORREX_SHARED_LIBS)
  set(ORREX_LIBRARY_TYPE SHARED)
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
  # As the static build links: every library named is loaded, also one that
  # only another library calls (a backend filling a lower library's
  # members, as orrex_Text does orrex_Fonts'); a member no executable calls
  # may stay undefined, as an archive member nobody calls stays out (a test
  # that links orrex_Fonts without a backend); and each symbol has one
  # definition in the process, the executable's first (a test's own backend
  # or stand-in), which this compiler's -shared would bind inside each
  # library instead (-Bsymbolic).
  add_link_options(LINKER:--no-as-needed)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--allow-shlib-undefined>)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:-Bno-symbolic>)
else()
  set(ORREX_LIBRARY_TYPE STATIC)
endif()

function(orrex_add_folder_if_present folder)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${folder} ${CMAKE_BINARY_DIR}/${folder})
  endif()
endfunction()

# Found rather than listed, so that folders written side by side (the packs,
# their tests and benchmarks) never edit the same line.
function(orrex_add_found_subfolders)
  orrex_glob(found_lists GLOB ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(found_list IN LISTS found_lists)
    get_filename_component(found_folder ${found_list} DIRECTORY)
    add_subdirectory(${found_folder})
  endforeach()
endfunction()

function(orrex_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_HEADERS;DEPENDS;LIBS" ${ARGN})
  add_library(orrex_${name} ${ORREX_LIBRARY_TYPE} ${ARG_SOURCES})
  orrex_add_public_headers(${name} ${ARG_PUBLIC_HEADERS})
  target_compile_options(orrex_${name} PRIVATE ${ORREX_WARNINGS})
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(orrex_${name} PUBLIC orrex_${dep})
  endforeach()
  target_link_libraries(orrex_${name} PUBLIC ${ARG_LIBS} Threads::Threads)
endfunction()

# The library's front door: the headers other libraries may include, relative
# to the calling folder (a library whose sources span folders adds each
# folder's own). Only these are visible to other libraries
# (cmake/OrrexFrontDoors.cmake); includes stay relative to the tree's root.
function(orrex_add_public_headers name)
  foreach(header IN LISTS ARGN)
    get_filename_component(header ${header} ABSOLUTE)
    if(NOT EXISTS ${header})
      message(FATAL_ERROR "orrex_${name}: no public header ${header}")
    endif()
    set_property(TARGET orrex_${name} APPEND PROPERTY ORREX_PUBLIC_HEADERS ${header})
  endforeach()
endfunction()

# Points a test's application sandbox (player preferences, documents, caches)
# at a folder of its own in the build tree, so that no test reads or writes
# the user's own; under ThreadSanitizer, hides the races inside Mesa's
# uninstrumented software rasterizer, under AddressSanitizer D-Bus's leak.
function(orrex_set_test_environment name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
    "XDG_DATA_HOME=set:${CMAKE_CURRENT_BINARY_DIR}/${name}.sandbox")
  if(ORREX_TSAN)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
  endif()
  if(ORREX_SANITIZE)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
      "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  endif()
endfunction()

function(orrex_add_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Test code is mostly GoogleTest macros and set-up that runs once; the
  # engine it calls is optimised in its own libraries. Unoptimised, a test
  # file compiles in about 60% of the time.
  target_compile_options(${name} PRIVATE ${ORREX_WARNINGS} -O0 ${ORREX_TEST_DEBUG_OPTIONS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orrex_TestMain GTest::gtest GTest::gmock)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # A sanitized test runs several times slower, ThreadSanitizer's the most
  # (the player process tests take about 15 minutes there).
  if(ORREX_TSAN)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  elseif(ORREX_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 2")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT})
  orrex_set_test_environment(${name})
endfunction()

function(orrex_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORREX_WARNINGS} ${ORREX_TEST_DEBUG_OPTIONS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# orrex_test_path_value(OUT path): `path` (of the build or the source tree,
# or a generator expression naming a file of the build tree) relative to its
# tree's root, as "@build/..." or "@source/...". An absolute path in a
# definition would make every clone compile the object anew: ccache's base
# folder rewrites include paths, not definitions.
function(orrex_test_path_value out path)
  if(path MATCHES "\\$<")
    set(${out} "@build/$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>" PARENT_SCOPE)
    return()
  endif()
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE in_build)
  cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE in_source)
  if(in_build)
    set(root build)
    set(base ${CMAKE_BINARY_DIR})
  elseif(in_source)
    set(root source)
    set(base ${CMAKE_SOURCE_DIR})
  else()
    message(FATAL_ERROR "orrex_test_path_value: ${path} is in neither the build nor the source tree")
  endif()
  file(RELATIVE_PATH relative "${base}" "${path}")
  if(relative STREQUAL "")
    set(${out} "@${root}" PARENT_SCOPE)
  else()
    set(${out} "@${root}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

function(orrex_test_paths target)
  set(arguments ${ARGN})
  list(LENGTH arguments count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "orrex_test_paths(${target} ...): give NAME path pairs")
  endif()
  set(definitions)
  while(arguments)
    list(POP_FRONT arguments name path)
    orrex_test_path_value(value "${path}")
    list(APPEND definitions "${name}=\"${value}\"")
  endwhile()
  target_compile_definitions(${target} PRIVATE ${definitions})
  target_link_libraries(${target} PRIVATE orrex_TestPaths)
endfunction()

# In the shared build, a test's --wrap of a call (the GL-call recorders of
# tests/Runtime/GfxDevice) would reach only the test's own objects, not the
# engine's libraries that make the call. So every engine library is linked
# with the same --wrap options, and its __wrap_<call> goes, through the
# shared library made here, straight to the call itself, unless the
# executable defines __wrap_<call>, as a recorder does, which comes first.
# Called once at the end of the root CMakeLists.txt.
function(orrex_wrap_calls_in_shared_libraries)
  if(NOT ORREX_SHARED_LIBS)
    return()
  endif()
  orrex_engine_libraries(engine)
  set(libraries)
  foreach(library IN LISTS engine)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND libraries ${library})
    endif()
  endforeach()
  orrex_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(calls)
  foreach(target IN LISTS targets)
    get_target_property(options ${target} INTERFACE_LINK_OPTIONS)
    foreach(option IN LISTS options)
      if(option MATCHES "^LINKER:--wrap=(.+)$")
        list(APPEND calls ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  if(NOT calls)
    return()
  endif()
  list(REMOVE_DUPLICATES calls)
  list(SORT calls)
  set(text "// Generated by orrex_wrap_calls_in_shared_libraries (cmake/OrrexTargets.cmake); do not edit.\n")
  foreach(call IN LISTS calls)
    string(APPEND text "__asm__(\".globl __wrap_${call}\\n.type __wrap_${call}, @function\\n__wrap_${call}:\\n  jmp ${call}@PLT\\n\");\n")
  endforeach()
  set(source ${CMAKE_BINARY_DIR}/generated/WrappedCallsPassThrough.c)
  file(CONFIGURE OUTPUT ${source} CONTENT "${text}" @ONLY)
  add_library(WrappedCallsPassThrough SHARED ${source})
  target_link_libraries(WrappedCallsPassThrough PRIVATE PkgConfig::ORREX_GLESV2 PkgConfig::ORREX_EGL)
  if(TARGET PkgConfig::ORREX_GLESV1)
    target_link_libraries(WrappedCallsPassThrough PRIVATE PkgConfig::ORREX_GLESV1)
  endif()
  foreach(library IN LISTS libraries)
    foreach(call IN LISTS calls)
      target_link_options(${library} PRIVATE LINKER:--wrap=${call})
    endforeach()
    target_link_libraries(${library} PRIVATE WrappedCallsPassThrough)
  endforeach()
endfunction()

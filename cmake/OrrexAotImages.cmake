# Full native images of the managed assemblies, compiled ahead of time by
# Mono (`mono --aot=full`), so that the player runs with no code compiled at
# run time (docs/running.md):
# - the assemblies the player is built with (the class libraries the game
#   loads, the engine API, the packs) become objects (`--aot=full,static`)
#   linked into orrex-player, whose RegisterAotModules registers them with the
#   runtime (generated, orrex_add_player_aot_modules);
# - every other library of the build's Managed folder (a bundle's own
#   scripts: the game's, the sample's, the checks', the tests') gets its
#   image "X.dll.so" beside it, which the runtime opens from the bundle. It
#   is made as orrex-data makes a bundle's images
#   (tools/data-builder/CompiledImageMaking.cpp): with --debug, which with
#   the assembly's .mdb gives a script's trace its file and line; a data
#   build over the folder then finds it matching and records it.
# Each is compiled with MONO_PATH set to its own folder: the compiler and the
# runtime refuse an image whose assemblies were loaded from elsewhere. Build
# outputs only, never committed; made again only when their assembly changes.
# -DORREX_AOT=OFF leaves them out (the player then compiles at run time).
#
#   orrex_add_aot_image(Name FILE)
#       target aot_<Name>, which compiles FILE into FILE.so; part of the
#       target managed_images.
#   orrex_add_player_aot_module(Name FILE)
#       the static object of FILE, linked into the player.
#   orrex_add_class_library_aot_modules(Name ...)
#       the static objects of the installed class libraries of those names.
#   orrex_add_player_aot_modules(TARGET)
#       links every module above into TARGET with its RegisterAotModules.
include_guard(GLOBAL)

option(ORREX_AOT "Compile the managed assemblies ahead of time into native images" ON)

add_custom_target(managed_images ALL)
set_property(GLOBAL PROPERTY ORREX_AOT_MODULE_NAMES)
set_property(GLOBAL PROPERTY ORREX_AOT_MODULE_OBJECTS)

function(orrex_add_aot_image name file)
  if(NOT ORREX_AOT)
    return()
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  add_custom_command(
    OUTPUT ${file}.so
    # Its progress lines go to standard output; failures to standard error.
    COMMAND sh -c "MONO_PATH=\"$2\" \"$0\" --debug --aot=full,outfile=\"$1.so\" \"$1\" > /dev/null" ${ORREX_MONO} ${file}
            ${folder}
    DEPENDS ${file}
    WORKING_DIRECTORY ${folder}
    COMMENT "Compiling the native image of ${name}"
    VERBATIM)
  add_custom_target(aot_${name} DEPENDS ${file}.so)
  add_dependencies(managed_images aot_${name})
endfunction()

# The module's object in ${CMAKE_BINARY_DIR}/AotModules; its globals table is
# "mono_aot_module_<assembly name, '.' and '-' as '_'>_info".
function(orrex_compile_aot_module name file)
  get_filename_component(folder ${file} DIRECTORY)
  get_filename_component(file_name ${file} NAME)
  set(object ${CMAKE_BINARY_DIR}/AotModules/${file_name}.o)
  # The compiler writes a static module's assembly text to a temporary file
  # it never removes; in /tmp, every build left one per module (up to 100 MB).
  # Each module gets a folder of its own for it, removed once it is done.
  set(temp ${CMAKE_BINARY_DIR}/AotModules/${file_name}.temp)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${temp}
    COMMAND sh -c "MONO_PATH=\"$3\" \"$0\" --aot=full,static,temp-path=\"$4\",outfile=\"$1\" \"$2\" > /dev/null" ${ORREX_MONO}
            ${object} ${file} ${folder} ${temp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${temp}
    DEPENDS ${file}
    WORKING_DIRECTORY ${folder}
    COMMENT "Compiling the native module of ${name}"
    VERBATIM)
  add_custom_target(aot_module_${name} DEPENDS ${object})
  set_property(GLOBAL APPEND PROPERTY ORREX_AOT_MODULE_TARGETS aot_module_${name})
  set_property(GLOBAL APPEND PROPERTY ORREX_AOT_MODULE_NAMES ${file_name})
  set_property(GLOBAL APPEND PROPERTY ORREX_AOT_MODULE_OBJECTS ${object})
endfunction()

function(orrex_add_player_aot_module name file)
  if(ORREX_AOT)
    orrex_compile_aot_module(${name} ${file})
    add_dependencies(aot_module_${name} managed_${name})
  endif()
endfunction()

function(orrex_add_class_library_aot_modules)
  if(NOT ORREX_AOT)
    return()
  endif()
  find_package(PkgConfig REQUIRED)
  pkg_get_variable(mono_libdir mono-2 libdir)
  get_filename_component(mono_libdir "${mono_libdir}" REALPATH)
  foreach(name IN LISTS ARGN)
    get_filename_component(library ${mono_libdir}/mono/4.5/${name}.dll REALPATH)
    orrex_compile_aot_module(${name} ${library})
  endforeach()
endfunction()

# The assembly file names of the modules linked into the player, in
# registration order (the byte order of the names).
function(orrex_player_aot_module_names output)
  get_property(names GLOBAL PROPERTY ORREX_AOT_MODULE_NAMES)
  list(SORT names)
  set(${output} ${names} PARENT_SCOPE)
endfunction()

function(orrex_add_player_aot_modules target)
  get_property(names GLOBAL PROPERTY ORREX_AOT_MODULE_NAMES)
  get_property(objects GLOBAL PROPERTY ORREX_AOT_MODULE_OBJECTS)
  list(SORT names)
  set(declarations "")
  set(rows "")
  foreach(file_name IN LISTS names)
    string(REGEX REPLACE "\\.(dll|exe)$" "" assembly ${file_name})
    string(REGEX REPLACE "[.-]" "_" symbol ${assembly})
    string(APPEND declarations "extern void* mono_aot_module_${symbol}_info;\n")
    string(APPEND rows "    {\"${file_name}\", &mono_aot_module_${symbol}_info},\n")
  endforeach()
  if(rows STREQUAL "")
    set(rows "    {nullptr, nullptr},\n")
  endif()
  list(LENGTH names count)
  set(source ${CMAKE_BINARY_DIR}/AotModules/RegisterAotModules.gen.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT [=[
// Generated by cmake/OrrexAotImages.cmake from the managed modules linked
// into this executable. Do not edit.
#include "Runtime/Export/BindingRegistration.h"

extern "C" {
@declarations@}

namespace
{
const CompiledModule kLinkedModules[] = {
@rows@};
}

void RegisterAotModules()
{
    RegisterCompiledModules(kLinkedModules, @count@);
}
]=] @ONLY)
  add_library(player_aot_modules STATIC ${source} ${objects})
  target_compile_options(player_aot_modules PRIVATE ${ORREX_WARNINGS})
  set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_include_directories(player_aot_modules PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(player_aot_modules PUBLIC orrex_Export)
  get_property(module_targets GLOBAL PROPERTY ORREX_AOT_MODULE_TARGETS)
  if(module_targets)
    add_dependencies(player_aot_modules ${module_targets})
  endif()
  target_link_libraries(${target} PRIVATE player_aot_modules)
endfunction()

#   orrex_add_aot_image_dependencies(Target managed_Name ...)
#       Target builds the images of those assemblies that have one (a
#       bundle's own scripts; the player holds the others' modules).
function(orrex_add_aot_image_dependencies target)
  foreach(assembly IN LISTS ARGN)
    string(REGEX REPLACE "^managed_" "aot_" image ${assembly})
    if(TARGET ${image})
      add_dependencies(${target} ${image})
    endif()
  endforeach()
endfunction()

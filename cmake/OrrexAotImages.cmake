# Native images of the managed assemblies, compiled ahead of time by Mono
# (`mono --aot`): "X.dll.so" beside each "X.dll" of the build's Managed
# folder, and the class libraries' images in the runtime's own place for
# them, "Managed/mono/aot-cache/<arch>/". The player runs a script
# assembly's code from its image when the image was made from that very
# assembly, and compiles the rest at run time. Build outputs only, never
# committed; -DORREX_AOT=OFF leaves them out.
#
#   orrex_add_aot_image(Name FILE)
#       target aot_<Name>, which compiles FILE into FILE.so; part of the
#       target managed_images.
include_guard(GLOBAL)

option(ORREX_AOT "Compile the managed assemblies ahead of time into native images" ON)

add_custom_target(managed_images ALL)

function(orrex_add_aot_image name file)
  if(NOT ORREX_AOT)
    return()
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  add_custom_command(
    OUTPUT ${file}.so
    # Its progress lines go to standard output; failures to standard error.
    COMMAND sh -c "\"$0\" --aot=outfile=\"$1.so\" \"$1\" > /dev/null" ${ORREX_MONO} ${file}
    DEPENDS ${file}
    WORKING_DIRECTORY ${folder}
    COMMENT "Compiling the native image of ${name}"
    VERBATIM)
  add_custom_target(aot_${name} DEPENDS ${file}.so)
  add_dependencies(managed_images aot_${name})
endfunction()

#   orrex_add_class_library_aot_images(Name ...)
#       the images of the installed class libraries of those names (the 4.5
#       profile's "Name.dll"), for every bundle whose Managed folder is the
#       build's.
function(orrex_add_class_library_aot_images)
  if(NOT ORREX_AOT)
    return()
  endif()
  find_package(PkgConfig REQUIRED)
  pkg_get_variable(mono_libdir mono-2 libdir)
  get_filename_component(mono_libdir "${mono_libdir}" REALPATH)
  if(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    set(arch amd64)
  elseif(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
    set(arch arm64)
  else()
    message(STATUS "No native images of the class libraries on ${CMAKE_HOST_SYSTEM_PROCESSOR}")
    return()
  endif()
  set(folder ${ORREX_MANAGED_OUTPUT_DIR}/mono/aot-cache/${arch})
  foreach(name IN LISTS ARGN)
    get_filename_component(library ${mono_libdir}/mono/4.5/${name}.dll REALPATH)
    add_custom_command(
      OUTPUT ${folder}/${name}.dll.so
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND sh -c "\"$0\" --aot=outfile=\"$1\" \"$2\" > /dev/null" ${ORREX_MONO} ${folder}/${name}.dll.so ${library}
      DEPENDS ${library}
      WORKING_DIRECTORY ${folder}
      COMMENT "Compiling the native image of the class library ${name}"
      VERBATIM)
    add_custom_target(aot_class_library_${name} DEPENDS ${folder}/${name}.dll.so)
    set_property(GLOBAL APPEND PROPERTY ORREX_AOT_CLASS_LIBRARIES ${name})
    add_dependencies(managed_images aot_class_library_${name})
  endforeach()
endfunction()

#   orrex_add_aot_image_dependencies(Target managed_Name ...)
#       Target builds the images of those assemblies and of the class
#       libraries (for a bundle: the images its assemblies need).
function(orrex_add_aot_image_dependencies target)
  foreach(assembly IN LISTS ARGN)
    string(REGEX REPLACE "^managed_" "aot_" image ${assembly})
    if(TARGET ${image})
      add_dependencies(${target} ${image})
    endif()
  endforeach()
  get_property(libraries GLOBAL PROPERTY ORREX_AOT_CLASS_LIBRARIES)
  foreach(name IN LISTS libraries)
    if(TARGET aot_class_library_${name})
      add_dependencies(${target} aot_class_library_${name})
    endif()
  endforeach()
endfunction()

# C# assemblies, compiled with Mono's mcs against the 4.5 profile.
#
#   orrex_add_managed_assembly(Name SOURCES ... [REFERENCES OtherName ...]
#                              [SYSTEM_REFERENCES System.Core ...]
#                              [OUTPUT_DIRECTORY dir] [EXECUTABLE]
#                              [LINKED_INTO_PLAYER])
#       builds <dir>/<Name>.dll (or .exe with EXECUTABLE) and its .mdb debug
#       symbols; the default dir is ORREX_MANAGED_OUTPUT_DIR, the build's
#       "Managed" folder. The target is managed_<Name>; its property
#       ORREX_ASSEMBLY_FILE holds the output path. REFERENCES name other
#       assemblies made by this function. A library in the Managed folder
#       also gets its native image, or with LINKED_INTO_PLAYER its module
#       linked into the player (OrrexAotImages.cmake).
include_guard(GLOBAL)

find_program(ORREX_MCS mcs REQUIRED)
find_program(ORREX_MONO mono REQUIRED)

set(ORREX_MANAGED_OUTPUT_DIR ${CMAKE_BINARY_DIR}/Managed CACHE INTERNAL "Folder of the built assemblies")

include(${CMAKE_CURRENT_LIST_DIR}/OrrexAotImages.cmake)

function(orrex_add_managed_assembly name)
  cmake_parse_arguments(ARG "EXECUTABLE;LINKED_INTO_PLAYER" "OUTPUT_DIRECTORY" "SOURCES;REFERENCES;SYSTEM_REFERENCES" ${ARGN})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${ORREX_MANAGED_OUTPUT_DIR})
  endif()
  if(ARG_EXECUTABLE)
    set(kind exe)
    set(output ${ARG_OUTPUT_DIRECTORY}/${name}.exe)
  else()
    set(kind library)
    set(output ${ARG_OUTPUT_DIRECTORY}/${name}.dll)
  endif()

  set(sources)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    list(APPEND sources ${path})
  endforeach()

  set(references)
  set(reference_files)
  foreach(ref IN LISTS ARG_REFERENCES)
    list(APPEND references -r:$<TARGET_PROPERTY:managed_${ref},ORREX_ASSEMBLY_FILE>)
    list(APPEND reference_files $<TARGET_PROPERTY:managed_${ref},ORREX_ASSEMBLY_FILE>)
  endforeach()
  foreach(ref IN LISTS ARG_SYSTEM_REFERENCES)
    list(APPEND references -r:${ref}.dll)
  endforeach()

  # Compiled in a folder of its own and moved in whole: the data tool copies
  # the Managed folder while other assemblies are still being compiled, and a
  # half-written one would be refused as damaged. mcs names the assembly for
  # its output file, so the partial file keeps the final name.
  get_filename_component(output_name ${output} NAME)
  set(partial_dir ${CMAKE_BINARY_DIR}/ManagedPartial/${name})
  add_custom_command(
    OUTPUT ${output} ${output}.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${partial_dir}
    COMMAND ${ORREX_MCS} -nologo -sdk:4.5 -target:${kind} -debug -warn:4 -warnaserror+
            -out:${partial_dir}/${output_name} ${references} ${sources}
    COMMAND ${CMAKE_COMMAND} -E rename ${partial_dir}/${output_name}.mdb ${output}.mdb
    COMMAND ${CMAKE_COMMAND} -E rename ${partial_dir}/${output_name} ${output}
    DEPENDS ${sources} ${reference_files}
    COMMENT "Compiling C# assembly ${name}"
    VERBATIM)
  add_custom_target(managed_${name} ALL DEPENDS ${output})
  set_target_properties(managed_${name} PROPERTIES ORREX_ASSEMBLY_FILE ${output})
  foreach(ref IN LISTS ARG_REFERENCES)
    add_dependencies(managed_${name} managed_${ref})
  endforeach()
  if(ARG_LINKED_INTO_PLAYER)
    orrex_add_player_aot_module(${name} ${output})
  elseif(NOT ARG_EXECUTABLE AND ARG_OUTPUT_DIRECTORY STREQUAL ORREX_MANAGED_OUTPUT_DIR)
    orrex_add_aot_image(${name} ${output})
    if(TARGET aot_${name})
      add_dependencies(aot_${name} managed_${name})
    endif()
  endif()
endfunction()

# orrex_bundle_assemblies(TARGET t DATA_DIR <bundle>/Data)
#     the target t lays out <bundle>/Data/Managed as the assemblies and
#     images the bundle's record lists (cmake/LayOutBundleAssemblies.cmake),
#     so that a bundle holds its own assemblies and no others; the caller makes t
#     depend on the target that builds the bundle's mainData and record.
function(orrex_bundle_assemblies)
  cmake_parse_arguments(ARG "" "TARGET;DATA_DIR" "" ${ARGN})
  set(stamp ${CMAKE_BINARY_DIR}/BundleAssemblies/${ARG_TARGET}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DDATA_DIR=${ARG_DATA_DIR} -DMANAGED_DIR=${ORREX_MANAGED_OUTPUT_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/LayOutBundleAssemblies.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ARG_DATA_DIR}/assemblies.crc ${CMAKE_SOURCE_DIR}/cmake/LayOutBundleAssemblies.cmake
    COMMENT "Laying out the assemblies of ${ARG_DATA_DIR}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${stamp})
endfunction()

# orrex_link_test_bundle(Name base base_made [other.dll ...])
#     the test bundle TestBundles/<Name> over the bundle base
#     (cmake/LinkTestBundle.cmake), for a test or benchmark that runs the
#     assembly Name (managed_<Name>) over it: with the assemblies the test loads (the
#     base's own, OrrexTesting.dll, Name.dll and the others named), made again
#     when the file base_made (written with the base's files) changes.
function(orrex_link_test_bundle name base base_made)
  set(assemblies ${ARGN} OrrexTesting.dll ${name}.dll)
  set(data_only OFF)
  if(base STREQUAL CMAKE_BINARY_DIR)
    set(data_only ON)
  endif()
  string(REPLACE ";" "," assemblies "${assemblies}")
  set(test_bundle ${CMAKE_BINARY_DIR}/TestBundles/${name})
  add_custom_command(OUTPUT ${test_bundle}.stamp
    COMMAND ${CMAKE_COMMAND} -DBASE=${base} -DBUNDLE=${test_bundle} -DMANAGED_DIR=${ORREX_MANAGED_OUTPUT_DIR} -DDATA_ONLY=${data_only}
            -DASSEMBLIES=${assemblies} -P ${CMAKE_SOURCE_DIR}/cmake/LinkTestBundle.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${test_bundle}.stamp
    DEPENDS ${base_made} ${CMAKE_SOURCE_DIR}/cmake/LinkTestBundle.cmake
    COMMENT "Linking the test bundle of ${name}"
    VERBATIM)
  add_custom_target(managed_${name}_bundle ALL DEPENDS ${test_bundle}.stamp)
  add_dependencies(managed_${name}_bundle managed_${name})
  # The links to their images need the images made first.
  foreach(assembly IN ITEMS ${ARGN} OrrexTesting.dll ${name}.dll)
    string(REGEX REPLACE "\\.dll$" "" assembly ${assembly})
    if(TARGET aot_${assembly})
      add_dependencies(managed_${name}_bundle aot_${assembly})
    endif()
  endforeach()
endfunction()

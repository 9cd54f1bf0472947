# One area of the script bindings (README.md in this folder).
#
#   orrex_add_binding_area(SOURCES <hand-written bindings>... [PUBLIC_HEADERS ...] DEPENDS <libraries>...)
#       called from Runtime/Export/<area>/CMakeLists.txt: the library
#       orrex_Bindings<Area> of the area's hand-written bindings and of those
#       its manifest generates, over the binding core (Runtime/Mono) and the
#       subsystems named. Every source sees the generated declarations, so a
#       binding whose signature differs from its manifest line does not
#       compile; the generated code lands in the area's build folder.
#
# ORREX_BINDING_AREA_FOLDERS and ORREX_BINDING_AREA_INPUTS (every area's
# folder and description files) are set before the areas are added.
include_guard(GLOBAL)

function(orrex_binding_area_title area output)
  string(SUBSTRING ${area} 0 1 first)
  string(TOUPPER ${first} first)
  string(SUBSTRING ${area} 1 -1 rest)
  set(${output} ${first}${rest} PARENT_SCOPE)
endfunction()

function(orrex_add_binding_area)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_HEADERS;DEPENDS" ${ARGN})
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  orrex_binding_area_title(${area} title)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/Generated)
  set(declarations ${generated}/${title}InternalCalls.gen.h)
  set(bindings ${generated}/${title}Bindings.gen.cpp)
  add_custom_command(
    OUTPUT ${declarations} ${bindings}
    COMMAND ${ORREX_MONO} $<TARGET_PROPERTY:managed_InternalCallGenerator,ORREX_ASSEMBLY_FILE>
            native ${CMAKE_CURRENT_SOURCE_DIR} $<TARGET_PROPERTY:managed_OrrexEngine,ORREX_ASSEMBLY_FILE>
            ${generated} ${ORREX_BINDING_AREA_FOLDERS}
    DEPENDS ${ORREX_BINDING_AREA_INPUTS}
            $<TARGET_PROPERTY:managed_InternalCallGenerator,ORREX_ASSEMBLY_FILE>
            $<TARGET_PROPERTY:managed_OrrexEngine,ORREX_ASSEMBLY_FILE>
            managed_InternalCallGenerator managed_OrrexEngine
    COMMENT "Generating the ${area} bindings from Runtime/Export/${area}/InternalCalls.tsv"
    VERBATIM)
  orrex_add_library(Bindings${title} SOURCES ${ARG_SOURCES} ${declarations} ${bindings}
    PUBLIC_HEADERS ${ARG_PUBLIC_HEADERS}
    DEPENDS Mono ${ARG_DEPENDS})
  target_include_directories(orrex_Bindings${title} PRIVATE ${generated})
  # The code is position-independent but never interposed: without this the
  # compiler keeps every binding out of its frame, a call more per call.
  target_compile_options(orrex_Bindings${title} PRIVATE -include ${declarations} -fno-semantic-interposition)
endfunction()

# ClassIDs.h, which nearly every file includes, needs only each class's ID,
# name, base and kind. Those are copied out of ClassTable.def into a generated
# file that is rewritten only when they change, so turning a placeholder row
# into a real class rebuilds just the files that register classes.
set(orrex_class_table ${CMAKE_SOURCE_DIR}/Runtime/BaseClasses/ClassTable.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${orrex_class_table})
file(STRINGS ${orrex_class_table} orrex_class_table_rows REGEX "^ORREX_(PLACEHOLDER_)?CLASS\\(")
set(orrex_class_id_rows "")
foreach(row IN LISTS orrex_class_table_rows)
  if(NOT row MATCHES "^ORREX_(PLACEHOLDER_)?CLASS\\( *([0-9]+) *, *([A-Za-z0-9_]+) *, *([0-9]+) *, *(kAbstract|kConcrete) *[,)]")
    message(FATAL_ERROR "ClassTable.def: cannot read row '${row}'")
  endif()
  string(APPEND orrex_class_id_rows "ORREX_CLASS_ROW(${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}, ${CMAKE_MATCH_5})\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/Runtime/BaseClasses/ClassTableRows.inc
  CONTENT "// Generated from Runtime/BaseClasses/ClassTable.def; do not edit.\n${orrex_class_id_rows}"
  @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)

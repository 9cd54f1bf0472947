# orrex_assembly_record_names(<record file> <out var>): the file names a
# bundle's assembly record (assemblies.crc, "<file name> <byte size>
# <CRC-32>" a line) lists, in its order: the assemblies ("X.dll"), then the
# native images made for them ("X.dll.so"); names may hold spaces.
function(orrex_assembly_record_names record out)
  file(STRINGS ${record} lines)
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " [0-9]+ [0-9a-f]+$" "" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

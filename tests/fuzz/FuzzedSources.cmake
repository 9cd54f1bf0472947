# orrex_fuzzed_sources(OUT LIBRARY...): the sources of the given libraries as
# absolute paths, for their instrumented object libraries (FuzzTargets.cmake).
include_guard(GLOBAL)

function(orrex_fuzzed_sources out)
  set(all)
  foreach(library IN LISTS ARGN)
    get_target_property(sources ${library} SOURCES)
    get_target_property(folder ${library} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(IS_ABSOLUTE ${source})
        list(APPEND all ${source})
      else()
        list(APPEND all ${folder}/${source})
      endif()
    endforeach()
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# The player on the Game Center check bundle, once on a device with GameKit
# and once without, its frames back to back (the kit's answers take no real
# time): cmake -DPLAYER=... -DBUNDLE=... -DWITH=... -DWITHOUT=... -P
function(run_player profile output)
  execute_process(COMMAND ${PLAYER} --bundle ${BUNDLE} --device ${profile} --frames 120 --frame-time 0.05
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the player failed (${status}) with ${profile}:\n${out}${err}")
  endif()
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_lines output)
  set(at 0)
  foreach(line IN LISTS ARGN)
    string(SUBSTRING "${output}" ${at} -1 rest)
    string(FIND "${rest}" "${line}\n" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "missing, or out of order: \"${line}\"\n${output}")
    endif()
    math(EXPR at "${at} + ${found} + 1")
  endforeach()
endfunction()

function(count_of output text result)
  string(REGEX MATCHALL "${text}" found "${output}")
  list(LENGTH found count)
  set(${result} ${count} PARENT_SCOPE)
endfunction()

run_player(${WITH} with)
expect_lines("${with}"
  "SocialCheck: authenticated True Ann G:1"
  "SocialCheck: score True"
  "SocialCheck: board True 'High scores' 2 scores, best 45 by G:1, local rank 1"
  "SocialCheck: progress True"
  "SocialCheck: achievements 1, first 60")
count_of("${with}" "SocialCheck: " lines)
if(NOT lines EQUAL 5)
  message(FATAL_ERROR "expected 5 check lines, found ${lines}:\n${with}")
endif()

run_player(${WITHOUT} without)
expect_lines("${without}" "Warning, GameCenter is not supported on this device" "SocialCheck: authenticated False")
count_of("${without}" "Warning, GameCenter is not supported on this device" warnings)
count_of("${without}" "SocialCheck: " lines)
if(NOT warnings EQUAL 1 OR NOT lines EQUAL 1)
  message(FATAL_ERROR "expected the warning once and one check line (${warnings}, ${lines}):\n${without}")
endif()

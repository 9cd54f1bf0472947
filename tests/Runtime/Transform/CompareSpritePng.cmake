# cmake -DGENERATOR=... -DCOMMITTED=... -DOUT=... -P CompareSpritePng.cmake
# Runs the sprite generator and fails unless it writes the committed file.
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make-sprite-png failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${COMMITTED} RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what make-sprite-png writes; run it to update the file")
endif()

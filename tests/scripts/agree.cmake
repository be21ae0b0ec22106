# Runs etape3 and the baseline on the same random records under a table of
# keys and fails unless their outputs are identical byte for byte.
# cmake -DETAPE3=... -DBASELINE=... -DMAKE_RECORDS=... -DWORK=... -P agree.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MAKE_RECORDS} random 3000 OUTPUT_FILE ${WORK}/Etape4.bin
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_records failed: ${status}")
endif()
# "n d": the smallest and largest usable values, the exercise's key, and
# moduli and exponents of other lengths.
set(keys
  "1 1" "2 3" "255 65537" "7342553 40973" "3037000500 1" "3037000500 9223372036854775807"
  "3037000499 4611686018427387905" "65536 9223372036854775783" "1000000007 1099511627775")
foreach(key IN LISTS keys)
  separate_arguments(key)
  list(GET key 0 n)
  list(GET key 1 d)
  execute_process(COMMAND ${ETAPE3} -n ${n} -d ${d} WORKING_DIRECTORY ${WORK}
                  OUTPUT_FILE ${WORK}/ours RESULT_VARIABLE ours)
  execute_process(COMMAND ${BASELINE} ${n} ${d} WORKING_DIRECTORY ${WORK}
                  OUTPUT_FILE ${WORK}/theirs RESULT_VARIABLE theirs)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/ours ${WORK}/theirs
                  RESULT_VARIABLE differ)
  if(NOT ours EQUAL 0 OR NOT theirs EQUAL 0 OR differ)
    message(FATAL_ERROR "n=${n} d=${d}: etape3 (status ${ours}) and the baseline (status ${theirs}) differ")
  endif()
  message(STATUS "n=${n} d=${d}: identical")
endforeach()

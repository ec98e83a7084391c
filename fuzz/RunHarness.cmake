# One bounded run of a harness, as a CTest entry:
#   cmake -D HARNESS=<program> -D SEEDS=<folder> -D SCRATCH=<folder> -D SECONDS=<n>
#         [-D DICTIONARY=<file>] -P RunHarness.cmake
# libFuzzer reads every corpus folder it is given but writes new inputs only into the first, so
# the seeds in the source tree are read and the inputs the run keeps go to a fresh scratch folder
# in the build; a crash's input lands there too. A crash, a leak, undefined behaviour or a failed
# property ends the harness non-zero, and that fails the test.
foreach(variable HARNESS SEEDS SCRATCH SECONDS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "RunHarness.cmake needs -D ${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/corpus" "${SCRATCH}/crashes")

# A fixed seed: the test command's short run takes the same path every time, so that it passes or
# fails on the code, not on the luck of its mutations (scripts/fuzz.sh explores at random).
set(options -max_total_time=${SECONDS} -timeout=10 -print_final_stats=1 -seed=1
    -artifact_prefix=${SCRATCH}/crashes/)
if(DICTIONARY)
  list(APPEND options -dict=${DICTIONARY})
endif()

execute_process(
  COMMAND "${HARNESS}" ${options} "${SCRATCH}/corpus" "${SEEDS}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${HARNESS} ended with ${status}; the failing input is in ${SCRATCH}/crashes")
endif()

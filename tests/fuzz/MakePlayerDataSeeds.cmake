# The player-data fuzzer's seeds: the sample bundle's "mainData" in SEEDS (and
# OTHER_FILE, another of its files, as "other-file"), and an empty CORPUS for
# the inputs the fuzzer finds.
#   cmake -DSEED=mainData [-DOTHER_FILE=file] -DSEEDS=dir -DCORPUS=dir -P MakePlayerDataSeeds.cmake
if(NOT EXISTS "${SEED}")
  message(FATAL_ERROR "MakePlayerDataSeeds: no ${SEED}; build the sample data first")
endif()
file(REMOVE_RECURSE "${SEEDS}" "${CORPUS}")
file(MAKE_DIRECTORY "${SEEDS}" "${CORPUS}")
file(COPY_FILE "${SEED}" "${SEEDS}/mainData")
if(OTHER_FILE)
  file(COPY_FILE "${OTHER_FILE}" "${SEEDS}/other-file")
endif()

# The player-data fuzzer's seeds: the sample bundle's "mainData" in SEEDS, and
# an empty CORPUS for the inputs the fuzzer finds.
#   cmake -DSEED=mainData -DSEEDS=dir -DCORPUS=dir -P MakePlayerDataSeeds.cmake
if(NOT EXISTS "${SEED}")
  message(FATAL_ERROR "MakePlayerDataSeeds: no ${SEED}; build the sample data first")
endif()
file(REMOVE_RECURSE "${SEEDS}" "${CORPUS}")
file(MAKE_DIRECTORY "${SEEDS}" "${CORPUS}")
file(COPY_FILE "${SEED}" "${SEEDS}/mainData")

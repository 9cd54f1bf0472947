#!/bin/sh
# Compile and link launcher of the fuzz target: CMake hands it the C++
# compiler's command line; it runs that command with clang++ instead and adds
# libFuzzer's coverage and the sanitizers.
#   clang-fuzz-launcher.sh compile|link COMPILER ARGUMENTS...
mode=$1
shift 2
case "$mode" in
  compile) exec clang++ "$@" -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer ;;
  link) exec clang++ "$@" -fsanitize=fuzzer,address,undefined ;;
esac
echo "clang-fuzz-launcher.sh: unknown mode '$mode'" >&2
exit 2

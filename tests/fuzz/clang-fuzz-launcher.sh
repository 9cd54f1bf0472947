#!/bin/sh
# Compile and link launcher of the fuzz targets: CMake hands it the C++
# compiler's command line, after the compiler launcher (ccache) when the build
# names one; it runs that command with clang++ instead, under the same
# launcher, and adds libFuzzer's coverage and the sanitizers.
#   clang-fuzz-launcher.sh compile|link [ccache] COMPILER ARGUMENTS...
mode=$1
shift
launcher=
case "$1" in
  ccache|*/ccache) launcher=$1; shift ;;
esac
shift
case "$mode" in
  compile) exec $launcher clang++ "$@" -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer ;;
  link) exec $launcher clang++ "$@" -fsanitize=fuzzer,address,undefined ;;
esac
echo "clang-fuzz-launcher.sh: unknown mode '$mode'" >&2
exit 2

#!/bin/sh
# Compile and link launcher of the fuzz targets: CMake hands it the C++
# compiler's command line, after the compiler launcher (ccache) when the build
# names one; it runs that command with clang++ instead, under the same
# launcher, and adds libFuzzer's coverage and the sanitizers.
#   clang-fuzz-launcher.sh compile|link [env VAR=VALUE...] [ccache] COMPILER ARGUMENTS...
# (cmake/OrrexCompilerCache.cmake puts ccache's settings before it with env).
# The instrumented code is compiled as OSS-Fuzz compiles it by default, at
# -O1 with line tables only (-gline-tables-only: symbolized stack traces in
# reports, from the executable itself: -gno-split-dwarf), after the build
# type's options: about 12% less compile time than -O2 -g, measured.
mode=$1
shift
launcher=
while [ $# -gt 0 ]; do
  case "$1" in
    env|*/env|*=*|ccache|*/ccache) launcher="$launcher $1"; shift ;;
    *) break ;;
  esac
done
shift
case "$mode" in
  compile) exec $launcher clang++ "$@" -O1 -gline-tables-only -gno-split-dwarf -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer ;;
  link) exec $launcher clang++ "$@" -fsanitize=fuzzer,address,undefined ;;
esac
echo "clang-fuzz-launcher.sh: unknown mode '$mode'" >&2
exit 2

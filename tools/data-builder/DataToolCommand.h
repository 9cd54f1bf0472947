#pragma once
// The orrex-data command line, without process set-up: "build DESCRIPTION
// OUT_DIR", "dump FILE [--objects]", "shader FILE [--platform N]", "navmesh
// SOUP OUT", "navmesh-info BLOB [--path S E]" or "pack FOLDER OUT_FILE
// [options]". The dump goes to out, messages to standard error. Returns the
// exit status: 0 done, 1 failed, 2 wrong usage.
// Needs a finalised class registry; main thread.

#include <cstdio>

int RunDataToolCommand(int argc, const char* const* argv, FILE* out);

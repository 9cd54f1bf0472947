#pragma once
// `orrex-data pack FOLDER OUT_FILE [--uncompressed] [--format-version N]
// [--levels-needed N] [--level-files K,...]`: a web data file of the folder's
// files (tools/README.md). argv holds the arguments after "pack". Returns the
// exit status: 0 done, 1 failed, 2 wrong usage.

int RunPackCommand(int argc, const char* const* argv);

#pragma once
// Files and folders of the build and source trees, for tests and benchmarks.
//
// CMake hands a test such a path as a compile definition relative to its
// tree's root ("@build/tests/Runtime/Mono", "@source/content"; see
// orrex_test_paths in cmake/OrrexTargets.cmake), so that an object compiles
// the same in every clone and the compiler cache of one clone serves another.
// TestPath turns it into the absolute path of the clone the executable was
// built in: the build root is the nearest folder above the executable that
// holds OrrexTestPaths.txt, which records both roots as CMake named them.

// The absolute path for `value`: "@build" or "@source" and what follows them
// resolved against that root; any other value (an absolute system path)
// unchanged. The text lives until the process exits. Any thread, also during
// static initialisation. A missing OrrexTestPaths.txt aborts with a message.
const char* TestPath(const char* value);

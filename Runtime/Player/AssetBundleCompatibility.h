#pragma once
// Whether a bundle's recorded class and script serialization hashes match
// the running player. Each check looks at every record and logs a warning
// per mismatch; it fails when any record mismatched. Main thread.

#include "Runtime/Player/AssetBundle.h"

// The player's hash of a class comes from the build settings; a class they
// do not list (hash 0) passes.
bool CheckClassCompatibility(const vector_labeled<AssetBundle::ClassHash, kMemFile>& classes);
// A script the scripting host has not loaded (FindLoadedScript) passes.
bool CheckScriptCompatibility(const vector_labeled<AssetBundleScriptInfo, kMemFile>& scripts);

#pragma once
// Native images of the managed assemblies, compiled ahead of time by the
// build ("X.dll.so" beside "X.dll", made by `mono --aot`). The runtime finds
// an assembly's image when the assembly is loaded into the root domain and
// runs its code only there; an image it cannot use (missing, or made from
// another build of the assembly) leaves the methods to the JIT.

#include "Runtime/Mono/MonoTypes.h"

#include <string>

// Set once at start-up by a host that never reloads its scripts (the
// player): the first load of the script assemblies then goes into the root
// domain, where their images are used. Off by default, so that every reload
// gets a fresh child domain with fresh static fields.
void SetScriptsLoadIntoRootDomain(bool enabled);
bool ScriptsLoadIntoRootDomain();

// "<assembly path>.so".
std::string CompiledImagePath(const std::string& assemblyPath);

// True when the image file beside the assembly was compiled from this very
// assembly: it holds the assembly's module version ID, which the runtime
// compares before it uses the image.
bool HasCurrentCompiledImage(const std::string& assemblyPath, MonoImage* image);

#pragma once
// The full native images of a bundle's own assemblies, made by Mono's
// compiler as `orrex-data build ... --managed DIR` builds the data: the
// player runs a bundle's scripts ahead of time only from their images, and
// refuses one that does not match its assembly (CompiledAssemblyImages.h).
// Each is made with the runtime's debug information (from the assembly's
// .mdb, `mcs -debug`), so that a script's trace names its file and line.

#include <string>
#include <vector>

// False in a build without native images (-DORREX_AOT=OFF): the player then
// compiles every script at run time, and the tool makes and records none.
bool DataToolMakesCompiledImages();

// True for an assembly whose compiled module the player holds (the engine
// API, the packs, the class libraries): its code is not read from an image.
bool IsPlayerLinkedAssembly(const std::string& fileName);
// Their file names, ending in null; generated with the player's table
// (tools/data-builder/CMakeLists.txt), as is DataToolMakesCompiledImages.
const char* const* PlayerLinkedAssemblies();

// Makes "X.dll.so" beside each named assembly of folder ("X.dll") that the
// player does not hold, unless a sound image made from that very assembly,
// against the folder's assemblies, is there already. Mono's compiler runs
// with MONO_PATH set to folder (it resolves the references there, as the
// player does); the image is written under a temporary name and renamed, so
// a half-made one is never seen. False, with the reason, when one cannot be
// made; main thread only.
bool MakeCompiledImages(const std::string& folder, const std::vector<std::string>& assemblies, std::string* error);

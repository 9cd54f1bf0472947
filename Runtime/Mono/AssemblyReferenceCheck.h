#pragma once
// How a bundle's assemblies name one another and the class libraries: each
// assembly reference found where the runtime looks for it, each type
// reference found in the assembly it names (or forwarded from there), each
// member reference found in its type or the type's bases with a signature
// of the same types. The runtime resolves a reference only when it first
// needs it, and one it cannot resolve while compiling ends the process in
// the middle of a game; so all are resolved before it starts. Class
// libraries are read only as far as their metadata, and only those named.
// Pure bytes and files: no runtime needed, any thread.

#include <cstddef>
#include <string>
#include <vector>

// An assembly of the bundle's Managed folder, sound by
// FindAssemblyImageDamage (AssemblyImageCheck.h); without bytes, one refused
// before, whose references are not checked and to which references are not
// followed.
struct AssemblyImageBytes
{
    std::string name; // its file name there, e.g. "OrrexGame.dll"
    const char* bytes;
    size_t size;
};

struct AssemblyReferenceDamage
{
    std::string assembly; // the file name of the assembly holding the reference
    std::string what;     // e.g. "the TypeRef table's row 3 names the type ..."
};

// The first reference of each assembly that does not resolve, in the
// images' order; empty when all do. A referenced assembly is looked up
// among the images by its name, then as "<name>.dll" in each of the
// library folders, in order (the folders the runtime searches after the
// bundle's); with no folders, references outside the bundle are not checked.
std::vector<AssemblyReferenceDamage> FindAssemblyReferenceDamage(const std::vector<AssemblyImageBytes>& images,
                                                                 const std::vector<std::string>& libraryFolders);

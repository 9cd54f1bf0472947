#pragma once
// A look at a full native image ("X.dll.so", Mono's compiler with
// --aot=full) before the system's dynamic loader or the runtime is handed
// it: the ELF headers, program headers and sections, the dynamic section
// with its symbol, hash and relocation tables, and the runtime's file-info
// record with the identity of the assembly the image was compiled from and
// of those it was compiled against. The dynamic loader trusts what it maps
// and the runtime what the loader gives it, so a damaged image ends the
// process inside one of them; what this check passes, both read within its
// bounds. Code and data beyond what they read at load time are not looked
// at (a bundle's record holds the image's size and checksum for that).
// Pure bytes: no runtime needed, any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The image format of the runtime this engine embeds (Mono 6.8's
// MONO_AOT_FILE_VERSION); the file-info record is read at its layout.
const uint32_t kCompiledImageFormatVersion = 171;

// An assembly as an image names it: its name ("OrrexGame", no extension)
// and its module version ID in the runtime's text form.
struct CompiledImageModule
{
    std::string name;
    std::string guid;
};

struct CompiledImageIdentity
{
    CompiledImageModule assembly;                 // compiled from
    std::vector<CompiledImageModule> references; // compiled against
};

// Empty when the image is one the dynamic loader and the runtime load as far
// as they read it, with its identity filled; else what is wrong with it, for
// example "its section 13 ends past the end of the file (28256 bytes)".
std::string ReadCompiledImage(const char* bytes, size_t size, CompiledImageIdentity* identity);

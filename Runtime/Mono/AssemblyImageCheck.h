#pragma once
// A look at a managed assembly's image before the runtime is handed it: the
// headers, the metadata streams and every row of the metadata tables the
// runtime's loader reads (their bounds, their heap offsets, their indices
// into other tables) and the method bodies those rows point at. The
// runtime's own checks of a damaged image end the process, and an assembly
// that matches its record can still be damaged (a record is a checksum, not
// a proof), so every assembly is looked at. Pure bytes: no runtime needed,
// any thread.

#include <cstddef>
#include <string>

// Empty when the image is sound as far as the loader reads it; else what is
// wrong with it, for example "the MemberRef table's row 12 names row 0 of
// the TypeRef table". The bytes are the file's, without padding.
std::string FindAssemblyImageDamage(const char* bytes, size_t size);

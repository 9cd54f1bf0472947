#pragma once
// `orrex-data reference`: the reference of the description format as
// Markdown (docs/data-reference.md), made from the engine's own tables so
// that it cannot drift: the class registry (the names and IDs a description
// may use), the manager table (what "mainData" holds), the type trees and
// defaults of every describable class's fields, the built-in resources table
// and notes on units, built-in names and message delivery.
// Needs a finalised class registry and a graphics device (textures take IDs
// from it); main thread.

#include <cstdio>
#include <string>

// The whole reference, the same on every run.
std::string MakeDescriptionReference();
// "reference" with no further arguments: prints it to out; 2 for wrong
// arguments.
int RunReferenceCommand(int argc, const char* const* argv, FILE* out);

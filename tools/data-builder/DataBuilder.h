#pragma once
// `orrex-data build`: serialized files from a JSON description (the format
// is in tools/README.md). Each object is created through the class registry,
// filled from its description through its class's type tree and read
// transfer, and written by its write transfer, so every registered class can
// be built without code of its own here. Needs a finalised class registry;
// main thread.

#include "StringLengthScan.h"

#include <string>

// Either every file of the description is written into outDir (each to a
// temporary name first, then renamed) or, on the first error, none is and
// false returns with a message naming the description, the output file, the
// object and the field.
//
// A broken asset file (an image that cannot be read or decoded) stops
// nothing: its object is written without what the file holds, and true
// returns with error holding one such line per broken asset (else empty).
//
// With managedDir (a folder holding OrrexEngine.dll and the script
// assemblies) the managed runtime is started first (DataToolScripting.h) with
// the assemblies the described MonoScript assets name; each MonoBehaviour's
// m_Script is then resolved before its fields are laid out, so its fields
// carry its script's fields, and the assembly record (AssemblyRecord.h) is
// written beside mainData. Without it a MonoBehaviour is its head alone, and
// a record an earlier build left in outDir is removed, which notes says.
//
// A description with mainData is a bundle's: its identifier
// (BundleIdentifier.h) is written beside mainData, from the description's
// "bundleIdentifier", else from the PlayerSettings' companyName and
// productName, else from the name of the folder that holds outDir.
//
// A string (key or value) longer than maxStringBytes is refused before the
// description is read whole (StringLengthScan.h).
bool BuildDataFiles(const std::string& descriptionPath, const std::string& outDir, std::string* error,
                    const std::string& managedDir = std::string(), std::string* notes = nullptr,
                    size_t maxStringBytes = kDefaultMaxStringBytes);
// The same from the description's text; descriptionName stands for it in
// messages.
bool BuildDataFilesFromText(const std::string& descriptionText, const std::string& descriptionName,
                            const std::string& outDir, std::string* error,
                            const std::string& managedDir = std::string(), std::string* notes = nullptr,
                            size_t maxStringBytes = kDefaultMaxStringBytes);

#pragma once
// A bundle's identifier, which keys its preferences and sandbox folders
// (ApplicationFolders.h). The data tool writes it into the bundle's Data
// folder as the file kBundleIdentifierFileName: the identifier and a
// newline. A bundle without that file is the player's own,
// kPlayerBundleIdentifier, whose folders are the sandbox root's own (the
// game's saves live there).

#include <string>

extern const char* const kBundleIdentifierFileName;
extern const char* const kPlayerBundleIdentifier;

// Dot-separated parts of ASCII letters, digits and '-', none empty:
// "com.me.box-drop".
bool IsBundleIdentifier(const std::string& text);

// A name made part of an identifier: lower-cased, each run of characters
// outside a-z and 0-9 made one '-' ("Box Drop!" gives "box-drop-").
std::string BundleIdentifierPart(const std::string& name);

// "com." + company + "." + product, each made a part; with either name
// empty, "com.orrex." + the bundle folder's name made a part.
std::string MakeBundleIdentifier(const std::string& companyName, const std::string& productName,
                                 const std::string& bundleFolderName);

// The identifier recorded in dataFolder; kPlayerBundleIdentifier when there
// is no record. A record that is no identifier is logged, naming the file,
// and the player's own identifier stands in.
std::string ReadBundleIdentifier(const std::string& dataFolder);

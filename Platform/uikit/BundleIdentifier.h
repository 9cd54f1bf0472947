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

// The identifier recorded in the bundle folder's Data folder;
// kPlayerBundleIdentifier when there is no record. A record that is no
// identifier (damaged or edited after the build: "../escape", "a/b", ...) is
// logged, naming the file, sets *damaged (may be null), and the identifier
// made from the bundle folder's name stands in, as the data tool makes one
// for a bundle described without names: a bundle never takes the player's
// own identifier, or another's saves, from a broken record.
std::string ReadBundleIdentifier(const std::string& bundleFolder, bool* damaged = nullptr);

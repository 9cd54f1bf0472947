#pragma once
// The application's standard folders. Everything lives under one sandbox
// root, laid out as on the device:
//   <root>/Orrex.app        the application bundle (read-only content)
//   <root>/Documents
//   <root>/Library
//   <root>/Library/Caches
// Those are the folders of the player's own identifier (BundleIdentifier.h).
// Each other application identifier has a sandbox of its own under the root,
// as applications on the device do:
//   <root>/Applications/<identifier>/Documents, .../Library, .../Library/Caches
// so that two bundles played on one home never share preferences or files.
// The default root is the user's data folder ($XDG_DATA_HOME/orrex, else
// ~/.local/share/orrex). The queries only compute paths; callers create
// folders they write to, so nothing is written outside the root.
// Any thread may query; set the root and the identifier before the engine
// starts.

#include <string>

// "~" and "~/..." are expanded and a relative root is taken from the current
// directory. An empty root restores the default. Also installs the folders
// (InstallApplicationFolders).
void SetSandboxRoot(const std::string& root);
std::string GetSandboxRoot();
std::string GetDefaultSandboxRoot();

// The identifier whose folders the queries give; an empty one restores the
// player's own. The preferences read afterwards are that identifier's only
// once they are reloaded (NSUserDefaults::Reload).
void SetApplicationIdentifier(const std::string& identifier);
std::string GetApplicationIdentifier();

// Fixed for the process until the root or the identifier changes.
std::string GetApplicationContentsPath();
std::string GetDocumentsFolder();
std::string GetLibraryDirectory();
std::string GetCachesFolder();

// Gives the engine's path queries (Runtime/Core/Utilities/ApplicationPaths.h)
// these folders. The application does it when it launches.
void InstallApplicationFolders();

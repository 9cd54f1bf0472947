#pragma once

// The folder check: a folder is one library and holds no other, so that the
// tree drawn by folders shows the layers.
// - A library's sources lie below its own folder, the one of its CMake file
//   (generated sources in the build folder aside).
// - A library's folder holds no other library's folder; Runtime/Export's
//   binding areas, libraries of one layer beside the registration over
//   them, are the exception.
// - No folder below one of the tree's top folders (Runtime/, External/,
//   tools/ ...) holds libraries' folders without being a library's itself:
//   a container of libraries.
// - Drawn by Runtime/'s folders (Runtime/<Name> with everything below it,
//   each binding area a folder of its own), an include runs from the
//   including file's folder to the included one's, and none runs upward, to
//   a folder whose layer is above its own. A library's layer is one more
//   than the highest of those it links (1 when it links none); a folder's is
//   the lowest of its libraries'.

#include "LibraryGraph.h"

#include <string>
#include <vector>

// One line per fault, naming the folder, the libraries and an include that
// shows it; empty when the folders hold.
std::vector<std::string> CheckFolders(const std::string& root, const LibraryGraph& graph);

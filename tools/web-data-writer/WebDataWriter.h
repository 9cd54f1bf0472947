#pragma once
// Writing web data files, as `orrex-data pack` does: the header, the level
// table, and the data block (the directory, then the files) stored or
// compressed with liblzma's LZMA encoder (preset 6, an 8 MB dictionary), its
// stand-alone header carrying the real decoded size. Player version "3.x.x",
// engine version "3.5.7f6": 14 bytes with their NULs, the shape the plain
// bundle-file loader expects. The header is padded to 16 bytes and every file
// starts at a multiple of 16 of the data block. Tests write their fixtures
// with it.

#include <cstdint>
#include <string>
#include <vector>

struct WebDataEntry
{
    std::string name;
    std::vector<uint8_t> bytes;
};

struct WebDataWriteOptions
{
    bool compressed = true;
    // 1: no complete file size; 2: no directory length; 3: both.
    uint32_t formatVersion = 3;
    // Level i is complete once the first levelFiles[i] files are decoded.
    // Empty: one level of every file.
    std::vector<uint32_t> levelFiles;
    // -1: every level.
    int levelsNeeded = -1;
};

// bytes as a stand-alone LZMA stream (preset 6) whose header carries the real
// size; the stream still ends with its end marker.
bool CompressLzmaAlone(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* out, std::string* error);

// The bundle's main file ("BuildPlayer-..." or "CustomAssetBundle...", the
// first such name in name order) first, then the others in name order.
void OrderBundleEntries(std::vector<WebDataEntry>& entries);

// The entries in the given order. False, with a message, for options that do
// not fit the entries or a file past 4 GB.
bool WriteWebData(const std::vector<WebDataEntry>& entries, const WebDataWriteOptions& options,
                  std::vector<uint8_t>* out, std::string* error);

// The regular files of folder (not its subfolders), ordered as above, into
// outFile (written under a temporary name, then renamed).
bool PackWebDataFolder(const std::string& folder, const std::string& outFile, const WebDataWriteOptions& options,
                       std::string* error);

#pragma once
// The picture files the native kit hands out: PNG files read, rescaled
// filtered and written whole (a temporary beside the file, renamed over it).

#include <string>

// The size of the PNG file at path; false, with the reason, when it cannot
// be read as one.
bool ReadPngSize(const std::string& path, int* width, int* height, std::string* error);
// Writes the picture of the PNG file source, rescaled to width x height, as
// a PNG file at destination; destination may be source. Both pictures are
// [Limit: 1 to 8192 a side, at most 16777216 pixels]. False, with the reason, when the source cannot be read or the file
// cannot be written; destination is then as it was.
bool WriteScaledPng(const std::string& source, const std::string& destination, int width, int height,
                    std::string* error);

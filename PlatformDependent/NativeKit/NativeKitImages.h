#pragma once
// The picture files the native kit hands out: PNG or JPEG pictures read
// (Platform/uikit/AlbumPicture.h), rescaled filtered and written whole as
// PNG files (a temporary beside the file, renamed over it).

#include <string>

struct AlbumPicture;

// Writes picture rescaled to width x height as a PNG file at destination
// ([Limit: 1 to 8192 a side, at most 16777216 pixels]). False, with the
// reason, when the file cannot be written; destination is then as it was.
bool WriteScaledPicture(const AlbumPicture& picture, const std::string& destination, int width, int height,
                        std::string* error);
// The same for the picture of the file source; destination may be source.
bool WriteScaledPng(const std::string& source, const std::string& destination, int width, int height,
                    std::string* error);

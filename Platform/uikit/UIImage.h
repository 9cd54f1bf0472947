#pragma once
// A platform image as the services hand it out: its size in pixels and its
// PNG encoding (what UIImagePNGRepresentation gives on the device).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct UIImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> png;

    // Reads a PNG file; null (with the reason) when it cannot be read or is
    // not a PNG image with a plausible size.
    static std::shared_ptr<UIImage> FromPNGFile(const std::string& path, std::string* error);
    static std::shared_ptr<UIImage> FromPNGBytes(std::vector<uint8_t> bytes, std::string* error);
};

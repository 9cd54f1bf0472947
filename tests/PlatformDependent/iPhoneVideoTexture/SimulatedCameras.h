#pragma once
// Simulated cameras for the camera texture tests: flat PNG frames written by
// the test and a device whose cameras play them.

#include "Platform/uikit/SimulatedDevice.h"

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// A flat image of that size and colour (r, g, b) as a PNG file.
inline bool WriteFlatPNG(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
    {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// A device with capture whose cameras are named so (the first faces the
// user), each playing the frames of the folder; empty presets accept all.
inline SimulatedDevice DeviceWithCameras(const std::vector<std::string>& names, const std::string& framesFolder,
                                         const std::vector<std::string>& presets = {})
{
    SimulatedDevice device;
    device.videoCapture = true;
    for (size_t i = 0; i < names.size(); ++i)
    {
        SimulatedCamera camera;
        camera.name = names[i];
        camera.front = i == 0;
        camera.framesFolder = framesFolder;
        if (!presets.empty())
            camera.presets = presets;
        device.cameras.push_back(camera);
    }
    return device;
}

/*
 * Turns a grey PNG into the height grid of a terrain object. ApplyTerrainHeightmap checks the
 * object and its fields, reads the whole file into memory, has DecodeGreyPng make floats of it
 * through libpng, turns the rows upside down and hands them to the object's Heightmap. The object
 * is first changed after the last check, so a refused picture leaves it as it was.
 */
#include "TerrainHeightmapInput.h"

#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Core/Utilities/FileContents.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace
{
const char* const kFieldsThePictureGives[] = {"m_Heights",         "m_Width",           "m_Height",
                                              "m_Levels",          "m_PrecomputedError", "m_MinMaxPatchHeights"};

bool Fail(std::string* error, const std::string& reason)
{
    *error = reason;
    return false;
}

struct PngSource
{
    // The bytes are borrowed from the caller's string; offset never passes size.
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing with what is left avoids a sum that could wrap. png_error does not return: it
    // jumps back to the setjmp in DecodeGreyPng, so the copy below is not reached.
    if (length > source->size - source->offset)
        png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Samples of a grey PNG over 0..1, row 0 the top one.
bool DecodeGreyPng(const std::string& bytes, int* width, int* height, std::vector<float>* values, std::string* error)
{
    // The length comes first because png_sig_cmp is told to look at eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return Fail(error, "it is not a PNG file");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &IgnoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Fail(error, "no memory to read it");
    }
    PngSource source{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
    std::vector<uint8_t> rows;
    // A libpng error in the calls below arrives here as a second return with a nonzero value, and
    // the read structs are freed on this path.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail(error, "it is a broken PNG file");
    }
    png_set_read_fn(png, &source, &ReadFromMemory);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    // Checked before the pixels are allocated: at most 4097 x 4097 samples of two bytes, about
    // 33.6 million bytes. Palette, colour and alpha pictures are refused, not converted.
    if (type != PNG_COLOR_TYPE_GRAY || (depth != 8 && depth != 16) || w > 4097 || h > 4097)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail(error, "it must be an 8- or 16-bit grey PNG of at most 4097 pixels a side");
    }
    const size_t stride = (size_t)w * (depth / 8);
    rows.resize(stride * h);
    std::vector<png_bytep> rowPointers(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rowPointers[y] = rows.data() + stride * y;
    png_read_image(png, rowPointers.data());
    png_destroy_read_struct(&png, &info, nullptr);

    *width = (int)w;
    *height = (int)h;
    values->resize((size_t)w * h);
    const float top = depth == 8 ? 255.0f : 65535.0f;
    for (size_t i = 0; i < values->size(); ++i)
    {
        // PNG stores 16-bit samples high byte first: the bytes 0x80 0x00 are 32768, which becomes
        // about 0.5.
        const uint32_t stored = depth == 8 ? rows[i] : (uint32_t(rows[2 * i]) << 8 | rows[2 * i + 1]);
        (*values)[i] = stored / top;
    }
    return true;
}
} // namespace

bool ApplyTerrainHeightmap(Object& object, const std::string& path, const DataJSON* fields, std::string* error)
{
    // The cast to TerrainData further down relies on this test.
    if (object.GetClassID() != ClassID::TerrainData)
        return Fail(error, "\"heightmap\" is only for TerrainData objects");
    if (fields != nullptr && fields->contains("m_Heightmap") && (*fields)["m_Heightmap"].is_object())
        for (const char* field : kFieldsThePictureGives)
            if ((*fields)["m_Heightmap"].contains(field))
                return Fail(error, std::string("field \"m_Heightmap.") + field +
                                       "\" is given by the heightmap and must be left out");

    std::string bytes;
    if (!ReadStringFromFile(&bytes, path))
        return Fail(error, "cannot read the heightmap \"" + path + "\"");
    int width = 0, height = 0;
    std::vector<float> rowsFromTop;
    std::string reason;
    if (!DecodeGreyPng(bytes, &width, &height, &rowsFromTop, &reason))
        return Fail(error, "the heightmap \"" + path + "\": " + reason);
    // A side is valid when the engine's own rounding leaves it unchanged.
    if (width != height || Heightmap::GetAdjustedSize(width) != width)
        return Fail(error, "the heightmap \"" + path + "\" is " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels; it must be (16 << k) + 1 pixels square (33 to 4097)");

    Heightmap& heightmap = static_cast<TerrainData&>(object).GetHeightmap();
    // The grid gets its size first, so that the block set below covers it exactly.
    heightmap.SetResolution(width);
    // Sample (c, r) is column c of the r-th row from the bottom.
    std::vector<float> values((size_t)width * height);
    // The picture starts at the top and the grid at the bottom: with 33 rows, grid row 0 comes
    // from picture row 32.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            values[(size_t)r * width + c] = rowsFromTop[(size_t)(height - 1 - r) * width + c];
    heightmap.SetHeights(0, 0, width, height, values.data(), false);
    return true;
}

/*
 * Packs a sheet's frames into the smallest atlas that holds them, draws them there, derives a
 * half-size copy and writes both with a JSON table. BuildSheetAtlas must succeed before
 * WriteSheetAtlas is called with the same sheet, because the rectangles are matched to frames by
 * index alone. Packing visits the frames by size, yet stores each rectangle under the frame's
 * place in the sheet. Atlas rows run from the bottom up, while drawn frames start at their top
 * row, so frames are flipped as they are copied in.
 */
#include "SheetAtlas.h"

#include "FramePicture.h"

#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <numeric>

namespace
{
// Adding 1 and clearing the lowest bit turns 7 into 8 and leaves 8 as it is.
int RoundUpEven(int value)
{
    return (value + 1) & ~1;
}

// Shelf packing into width x height; false when a frame does not fit.
bool Pack(const SheetRecipe& sheet, const std::vector<size_t>& order, int width, int height, std::vector<AtlasRect>* rects)
{
    // Resets whatever an earlier, failed attempt at a smaller size left behind.
    rects->assign(sheet.frames.size(), AtlasRect());
    int x = kAtlasPadding, y = kAtlasPadding, shelf = 0;
    for (size_t index : order)
    {
        const FrameRecipe& frame = sheet.frames[index];
        // The shelf is full when the frame and the padding on its right would pass the atlas edge.
        // The next shelf starts above the tallest frame of this one: from y 2 with a height of 20,
        // at 2 + 20 + 2 = 24.
        if (x + frame.width + kAtlasPadding > width)
        {
            x = kAtlasPadding;
            y = RoundUpEven(y + shelf + kAtlasPadding);
            shelf = 0;
        }
        // The width is tested again because a frame can be too wide even for an empty shelf, and
        // starting another would not help.
        if (x + frame.width + kAtlasPadding > width || y + frame.height + kAtlasPadding > height)
            return false;
        (*rects)[index] = AtlasRect{x, y, frame.width, frame.height};
        // A 9 texel frame at x 2 ends with its padding at 13, so the next one starts at 14. Even
        // starts let Halve merge 2 x 2 blocks that never mix two frames.
        x = RoundUpEven(x + frame.width + kAtlasPadding);
        shelf = std::max(shelf, frame.height);
    }
    return true;
}

// Each half-size texel is the alpha-weighted mean of its four texels, so a
// flat colour stays exact and clear padding does not darken an edge.
AtlasPicture Halve(const AtlasPicture& full)
{
    AtlasPicture half;
    // Both sides are powers of two from 16 up, so halving loses no row or column.
    half.width = full.width / 2;
    half.height = full.height / 2;
    half.rgba.assign(size_t(half.width) * size_t(half.height) * 4, 0);
    for (int y = 0; y < half.height; ++y)
    {
        for (int x = 0; x < half.width; ++x)
        {
            unsigned sum[3] = {0, 0, 0}, alpha = 0;
            for (int dy = 0; dy < 2; ++dy)
            {
                for (int dx = 0; dx < 2; ++dx)
                {
                    const uint8_t* p = &full.rgba[(size_t(2 * y + dy) * size_t(full.width) + size_t(2 * x + dx)) * 4];
                    // Weighting by alpha gives clear texels no say in the colour. The largest sum,
                    // 4 * 255 * 255 = 260100, fits an unsigned.
                    for (int c = 0; c < 3; ++c)
                        sum[c] += unsigned(p[c]) * p[3];
                    alpha += p[3];
                }
            }
            uint8_t* out = &half.rgba[(size_t(y) * size_t(half.width) + size_t(x)) * 4];
            // Four clear texels would mean a division by zero; the output is already zeroed, so it
            // stays clear.
            if (alpha == 0)
                continue;
            // Adding half the divisor rounds to nearest. One opaque texel of 200 beside three
            // clear ones gives (51000 + 127) / 255 = 200, with alpha (255 + 2) / 4 = 64.
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t((sum[c] + alpha / 2) / alpha);
            out[3] = uint8_t((alpha + 2) / 4);
        }
    }
    return half;
}

bool WritePng(const AtlasPicture& picture, const std::string& path, std::string* error)
{
    Image image(picture.width, picture.height, kTexFormatRGBA32);
    // Both the atlas and Image keep the bottom row first, so rows are copied without a flip.
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.rgba[size_t(y) * size_t(picture.width) * 4], size_t(picture.width) * 4, image.GetRowPtr(y));
    if (!EncodeImageToPngFile(image, path))
    {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

nlohmann::ordered_json RectJson(const AtlasRect& rect)
{
    return nlohmann::ordered_json::array({rect.x, rect.y, rect.width, rect.height});
}
} // namespace

bool BuildSheetAtlas(const SheetRecipe& sheet, SheetAtlas* atlas, std::string* error)
{
    std::vector<size_t> order(sheet.frames.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first keeps frames of like height on one shelf. Frames of equal size keep the
    // sheet's order, so the layout is the same on each run.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const FrameRecipe &fa = sheet.frames[a], &fb = sheet.frames[b];
        return fa.height != fb.height ? fa.height > fb.height : fa.width > fb.width;
    });
    // Nine powers of two per side, 16 to 4096, give 81 candidate sizes.
    std::vector<std::pair<int, int>> sizes;
    for (int w = 16; w <= kLargestAtlas; w *= 2)
    {
        for (int h = 16; h <= kLargestAtlas; h *= 2)
            sizes.emplace_back(w, h);
    }
    // Smallest area first; of equal areas the squarer, then the wider.
    std::stable_sort(sizes.begin(), sizes.end(), [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        const long areaA = long(a.first) * a.second, areaB = long(b.first) * b.second;
        if (areaA != areaB)
            return areaA < areaB;
        // For an area of 1024 the order is 32 x 32, then 64 x 16, then 16 x 64.
        const int sideA = std::max(a.first, a.second), sideB = std::max(b.first, b.second);
        return sideA != sideB ? sideA < sideB : a.first > b.first;
    });
    bool packed = false;
    for (const auto& size : sizes)
    {
        // The sizes are sorted, so the first that works is the one wanted, and its rectangles are
        // left in atlas->rects. A sheet without frames takes 16 x 16.
        if (Pack(sheet, order, size.first, size.second, &atlas->rects))
        {
            atlas->full.width = size.first;
            atlas->full.height = size.second;
            packed = true;
            break;
        }
    }
    if (!packed)
    {
        *error = sheet.source + ": the frames do not fit a " + std::to_string(kLargestAtlas) + " x " +
                 std::to_string(kLargestAtlas) + " atlas";
        return false;
    }

    AtlasPicture& full = atlas->full;
    // Starting from zeros is what makes the padding clear, as nothing writes to it afterwards.
    full.rgba.assign(size_t(full.width) * size_t(full.height) * 4, 0);
    for (size_t i = 0; i < sheet.frames.size(); ++i)
    {
        FramePixels pixels;
        if (!DrawFrame(sheet.frames[i], &pixels, error))
            return false;
        const AtlasRect& rect = atlas->rects[i];
        // For a rectangle at y 2 and 10 high, picture row 0 lands in atlas row 11 and picture row
        // 9 in atlas row 2.
        for (int y = 0; y < pixels.height; ++y)
        {
            // The frame's top row is the rectangle's highest.
            const int row = rect.y + rect.height - 1 - y;
            std::copy_n(pixels.At(0, y), size_t(pixels.width) * 4, &full.rgba[(size_t(row) * size_t(full.width) + size_t(rect.x)) * 4]);
        }
    }
    atlas->half = Halve(full);
    atlas->halfRects.clear();
    // Positions are even and divide exactly; odd sizes round up so the last, partly covered texel
    // is kept. A frame 7 wide at x 2 becomes 4 wide at x 1, and its neighbour at x 12 moves to 6,
    // leaving texel 5 clear between them.
    for (const AtlasRect& rect : atlas->rects)
        atlas->halfRects.push_back(AtlasRect{rect.x / 2, rect.y / 2, (rect.width + 1) / 2, (rect.height + 1) / 2});
    return true;
}

bool WriteSheetAtlas(const SheetRecipe& sheet, const SheetAtlas& atlas, const std::string& outDir, std::string* error)
{
    const std::string fullName = sheet.name + ".png", halfName = sheet.name + ".half.png";
    if (!WritePng(atlas.full, outDir + "/" + fullName, error) || !WritePng(atlas.half, outDir + "/" + halfName, error))
        return false;

    // ordered_json writes keys in the order they are added, so this order fixes the file's layout.
    nlohmann::ordered_json table;
    table["sheet"] = sheet.name;
    table["source"] = sheet.source;
    table["padding"] = kAtlasPadding;
    table["atlas"] = {{"file", fullName}, {"width", atlas.full.width}, {"height", atlas.full.height}};
    table["halfAtlas"] = {{"file", halfName}, {"width", atlas.half.width}, {"height", atlas.half.height}};
    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    for (size_t i = 0; i < sheet.frames.size(); ++i)
    {
        const FrameRecipe& frame = sheet.frames[i];
        frames.push_back({{"name", frame.name},
                          {"size", {frame.width, frame.height}},
                          {"pivot", {frame.pivot[0], frame.pivot[1]}},
                          {"rect", RectJson(atlas.rects[i])},
                          {"halfRect", RectJson(atlas.halfRects[i])}});
    }
    table["frames"] = frames;
    nlohmann::ordered_json clips = nlohmann::ordered_json::array();
    for (const SpriteClip& clip : sheet.clips)
        clips.push_back({{"name", clip.name}, {"frames", clip.frames}, {"rate", clip.rate}, {"wrap", clip.wrap}});
    table["clips"] = clips;

    const std::string path = outDir + "/" + sheet.name + ".frames.json";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << table.dump(2) << "\n";
    // Closing first flushes the buffer, so a write that fails only at that point is still caught
    // by the test below.
    file.close();
    if (!file)
    {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

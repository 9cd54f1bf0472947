/*
 * Turns a JSON layout into opaque PNG images by laying sprite frames over a plain background.
 * ReadLaunchRecipe checks the layout first, and DrawLaunchImages relies on those checks, for
 * instance when it divides by the reference size or looks up the background colour. For each image
 * the frames are read and drawn anew at that image's scale, then blended onto a float canvas held
 * top row first. The finished canvas is rounded to bytes, flipped and encoded. The first failure
 * ends the work, and images written before it stay on disk.
 */
#include "LaunchImages.h"

#include "FramePicture.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"
#include "tools/recipe-json/RecipeJson.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace
{
const char* const kSource = "launch.json";
const int kLargest = 4096;

// Zero passes, because a piece's size uses it to mean the picture's own side; callers that need at
// least 1 test for that themselves.
bool Pair(const nlohmann::json& value, double out[2])
{
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        return false;
    out[0] = value[0].get<double>();
    out[1] = value[1].get<double>();
    return std::isfinite(out[0]) && std::isfinite(out[1]) && out[0] >= 0 && out[1] >= 0;
}

bool Fail(std::string* error, const std::string& line)
{
    *error = std::string(kSource) + ": " + line;
    return false;
}

// Fills in the name, path and SVG text but no width or height; DrawLaunchImages sets those once it
// knows the scale.
bool ReadFrame(const std::string& contentDir, const LaunchPiece& piece, FrameRecipe* frame, std::string* error)
{
    frame->name = piece.frame;
    frame->file = "sprites/" + piece.sheet + "/" + piece.frame + ".svg";
    std::ifstream in(contentDir + "/" + frame->file, std::ios::binary);
    if (!in)
        return Fail(error, "no picture " + frame->file);
    frame->svg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
} // namespace

bool ReadLaunchRecipe(const std::string& contentDir, const Palette& palette, LaunchRecipe* recipe, std::string* error)
{
    nlohmann::json json;
    if (!ReadRecipeJson(contentDir + "/" + kSource, kSource, &json, error))
        return false;
    std::string unknown = UnknownRecipeKey(json, {"reference", "background", "pieces", "images"});
    if (!unknown.empty())
        return Fail(error, "unknown key \"" + unknown + "\"");
    // A side below 1 would truncate to 0 here and later become a divisor in DrawLaunchImages.
    // Fractions are dropped, so 320.9 counts as 320.
    double reference[2];
    if (!json.contains("reference") || !Pair(json["reference"], reference) || reference[0] < 1 || reference[1] < 1)
        return Fail(error, "\"reference\" must be [width, height]");
    recipe->reference[0] = int(reference[0]);
    recipe->reference[1] = int(reference[1]);
    // DrawLaunchImages fetches this colour with at(), which throws for a missing name, so the name
    // has to be proved here.
    if (!json.contains("background") || !json["background"].is_string() ||
        palette.colours.count(json["background"].get<std::string>()) == 0)
        return Fail(error, "\"background\" must name a colour of the palette");
    recipe->background = json["background"].get<std::string>();
    if (!json.contains("pieces") || !json["pieces"].is_array() || !json.contains("images") || !json["images"].is_array() ||
        json["images"].empty())
        return Fail(error, "\"pieces\" and \"images\" must be lists, \"images\" not empty");
    for (const nlohmann::json& entry : json["pieces"])
    {
        LaunchPiece piece;
        if (!entry.is_object() || !(unknown = UnknownRecipeKey(entry, {"sheet", "frame", "centre", "size"})).empty())
            return Fail(error, "a piece: unknown key \"" + unknown + "\"");
        // The contains() tests must come first: entry is const, and nlohmann's operator[] may not
        // be asked for an absent key of a const object. Without "size" the piece keeps its default
        // of 0, 0.
        if (!entry.contains("sheet") || !entry["sheet"].is_string() || !IsPlainRecipeName(entry["sheet"].get<std::string>()) ||
            !entry.contains("frame") || !entry["frame"].is_string() || !IsPlainRecipeName(entry["frame"].get<std::string>()) ||
            !entry.contains("centre") || !Pair(entry["centre"], piece.centre) ||
            (entry.contains("size") && !Pair(entry["size"], piece.size)))
            return Fail(error, "a piece needs \"sheet\", \"frame\" and \"centre\" [x, y] (and may give \"size\")");
        piece.sheet = entry["sheet"].get<std::string>();
        piece.frame = entry["frame"].get<std::string>();
        // Pieces and images are appended, so the caller must hand in a recipe whose lists are
        // empty. The order of the pieces is kept, as later ones are drawn over earlier ones.
        recipe->pieces.push_back(piece);
    }
    for (const nlohmann::json& entry : json["images"])
    {
        LaunchImage image;
        double size[2];
        // The upper limit also keeps the conversion to int below in range and bounds the canvas
        // that DrawLaunchImages allocates.
        if (!entry.is_object() || !UnknownRecipeKey(entry, {"name", "size"}).empty() || !entry.contains("name") ||
            !entry["name"].is_string() || !entry.contains("size") || !Pair(entry["size"], size) || size[0] < 1 ||
            size[1] < 1 || size[0] > kLargest || size[1] > kLargest)
            return Fail(error, "an image needs \"name\" and \"size\" [width, height], 1 to 4096 a side");
        image.name = entry["name"].get<std::string>();
        // A file name of the bundle's top folder: no folders, nothing hidden.
        if (image.name.empty() || image.name[0] == '.' || image.name.find('/') != std::string::npos)
            return Fail(error, "an image's name must be a plain file name");
        image.width = int(size[0]);
        image.height = int(size[1]);
        recipe->images.push_back(image);
    }
    return true;
}

bool DrawLaunchImages(const std::string& contentDir, const Palette& palette, const LaunchRecipe& recipe,
                      const std::string& outDir, std::string* error)
{
    const PaletteColour& background = palette.colours.at(recipe.background);
    for (const LaunchImage& launch : recipe.images)
    {
        // The smaller ratio lets the whole reference screen fit. For a 320 x 480 reference and a
        // 640 x 1136 image the ratios are 2 and about 2.37, so scale is 2, left is 0 and top is
        // (1136 - 960) / 2 = 88.
        const double scale = std::min(double(launch.width) / recipe.reference[0], double(launch.height) / recipe.reference[1]);
        const double left = (launch.width - recipe.reference[0] * scale) / 2;
        const double top = (launch.height - recipe.reference[1] * scale) / 2;
        // Straight RGB, row 0 the top one.
        std::vector<float> canvas(size_t(launch.width) * size_t(launch.height) * 3);
        // The canvas has three channels, so i % 3 walks through red, green and blue and the
        // background's alpha is ignored. Floats keep the fractions of one blend for the next, so
        // rounding happens once at the end.
        for (size_t i = 0; i < canvas.size(); ++i)
            canvas[i] = background.rgba[i % 3];
        for (const LaunchPiece& piece : recipe.pieces)
        {
            FrameRecipe frame;
            if (!ReadFrame(contentDir, piece, &frame, error) || !CheckFrameColours(frame, palette, error))
                return false;
            // Measured before frame.width and frame.height are set, since the result may be needed
            // to choose them.
            int width = 0, height = 0;
            if (!MeasureFramePicture(frame, kLargest, &width, &height, error))
                return false;
            // Each side falls back separately: a size of [100, 0] gives a width of 100 and the
            // picture's own height, both then multiplied by scale.
            const double w = (piece.size[0] > 0 ? piece.size[0] : width) * scale;
            const double h = (piece.size[1] > 0 ? piece.size[1] : height) * scale;
            // A piece that would round down to nothing is still drawn one pixel wide or high.
            frame.width = std::max(1, int(std::lround(w)));
            frame.height = std::max(1, int(std::lround(h)));
            FramePixels pixels;
            if (!DrawFrame(frame, &pixels, error))
                return false;
            // The offset uses the rounded frame size, so the drawn pixels stay centred. With scale
            // 2, left 0 and top 88, a 200 x 100 pixel piece centred at [160, 240] starts at x =
            // 320 - 100 = 220 and y = 88 + 480 - 50 = 518.
            const int x0 = int(std::lround(left + piece.centre[0] * scale - frame.width / 2.0));
            const int y0 = int(std::lround(top + piece.centre[1] * scale - frame.height / 2.0));
            for (int y = 0; y < pixels.height; ++y)
            {
                for (int x = 0; x < pixels.width; ++x)
                {
                    const int cx = x0 + x, cy = y0 + y;
                    // A piece may hang over the image's edge; the part outside is skipped, which
                    // also keeps the canvas index in bounds.
                    if (cx < 0 || cy < 0 || cx >= launch.width || cy >= launch.height)
                        continue;
                    const uint8_t* p = pixels.At(x, y);
                    const float alpha = p[3] / 255.0f;
                    float* out = &canvas[(size_t(cy) * size_t(launch.width) + size_t(cx)) * 3];
                    // Blends straight, not premultiplied, colour over what is there. With alpha 51
                    // / 255 = 0.2, a 200 over a 100 gives 100 * 0.8 + 200 * 0.2 = 120.
                    for (int c = 0; c < 3; ++c)
                        out[c] = out[c] * (1 - alpha) + p[c] * alpha;
                }
            }
        }
        // Images keep their bottom row first; the encoder writes the top one first.
        Image image(launch.width, launch.height, kTexFormatRGBA32);
        for (int y = 0; y < launch.height; ++y)
        {
            uint8_t* row = image.GetRowPtr(launch.height - 1 - y);
            for (int x = 0; x < launch.width; ++x)
            {
                const float* c = &canvas[(size_t(y) * size_t(launch.width) + size_t(x)) * 3];
                // Clamped before rounding, so that a small float error at either end cannot wrap
                // around in the conversion to a byte.
                for (int i = 0; i < 3; ++i)
                    row[x * 4 + i] = uint8_t(std::lround(std::min(255.0f, std::max(0.0f, c[i]))));
                row[x * 4 + 3] = 255;
            }
        }
        const std::string path = outDir + "/" + launch.name + ".png";
        if (!EncodeImageToPngFile(image, path))
            return Fail(error, "cannot write " + path);
    }
    return true;
}

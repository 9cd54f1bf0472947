#pragma once
// The game's sprite sheets as authored: content/game/palette.json (named
// colours, the signature colours apart) and content/game/sprites/<sheet>.json
// (frames drawn from short recipes, and sprite clips). Formats in
// content/game/README.md. Reading checks every value; a fault is one line
// naming the file, the frame or clip and the shape.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PaletteColour
{
    uint8_t rgba[4];
};

struct Palette
{
    std::map<std::string, PaletteColour> colours; // signature colours included
};

// A colour stays this far (in every channel) from each signature colour
// unless it is one.
const int kSignatureDistance = 24;

enum class ShapeKind
{
    kRect,
    kRoundRect,
    kEllipse,
    kRing,
    kTriangle,
    kStripes,
    kNumber,
};

enum class StripeDirection
{
    kHorizontal,
    kVertical,
    kDiagonal,
};

// One drawing step, in frame pixels from the frame's top-left corner.
struct Shape
{
    ShapeKind kind = ShapeKind::kRect;
    double at[4] = {0, 0, 0, 0}; // x, y, width, height; a number's x and y only
    double points[3][2] = {};    // a triangle's corners
    double radius = 0;           // a rounded rectangle's corners
    double line = 1;             // outline, ring and stripe thickness
    double gap = 0;              // between stripes
    StripeDirection direction = StripeDirection::kHorizontal;
    int scale = 1;               // a number's pixel size
    bool hasFill = false;
    bool hasOutline = false;
    PaletteColour fill = {};
    PaletteColour outline = {};
};

struct FrameRecipe
{
    std::string name;
    int width = 0;
    int height = 0;
    double pivot[2] = {0.5, 0.5}; // fractions of the frame, x from the left, y from the bottom
    std::vector<Shape> shapes;
};

struct SpriteClip
{
    std::string name;
    std::vector<std::string> frames;
    double rate = 0;  // frames a second
    std::string wrap; // "once", "loop", "pingPong" or "clamp"
};

struct SheetRecipe
{
    std::string name;   // the file's stem
    std::string source; // as named in messages, e.g. "sprites/title.json"
    std::vector<FrameRecipe> frames;
    std::vector<SpriteClip> clips;
};

// False, with one line in *error, for a file that cannot be read, bad JSON,
// an unknown key, a bad value, a repeated name or a colour too close to a
// signature colour.
bool ReadPalette(const std::string& path, const std::string& source, Palette* palette, std::string* error);
bool ReadSheetRecipe(const std::string& path, const std::string& source, const Palette& palette, SheetRecipe* sheet,
                     std::string* error);

#pragma once
// The game's sprite sheets as authored: content/game/palette.json (named
// colours, the signature colours apart), content/game/sprites/<sheet>.json
// (the frames' names and pivots, and sprite clips) and one SVG picture per
// frame. Formats in content/game/README.md. Reading checks every value; a
// fault is one line naming the file, the frame or clip.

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

// A frame: a picture drawn in SVG (sprites/<sheet>/<frame>.svg), as large
// in pixels as the picture's own width and height.
struct FrameRecipe
{
    std::string name;
    std::string file; // as named in messages, e.g. "sprites/title/logo.svg"
    std::string svg;  // the file's text
    int width = 0;
    int height = 0;
    double pivot[2] = {0.5, 0.5}; // fractions of the frame, x from the left, y from the bottom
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
// an unknown key, a bad value, a repeated name, a colour too close to a
// signature colour, a picture librsvg cannot read or one that paints in a
// colour the palette lacks.
bool ReadPalette(const std::string& path, const std::string& source, Palette* palette, std::string* error);
bool ReadSheetRecipe(const std::string& path, const std::string& source, const Palette& palette, SheetRecipe* sheet,
                     std::string* error);

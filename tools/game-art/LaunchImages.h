#pragma once
// The launch images the host shows before the first level is drawn
// ("Default.png", "Default@2x.png", "Default-568h@2x.png",
// "Default-Portrait.png", ...), drawn from the game's own sprite frames as
// launch.json lays them out on a reference screen (content/game/README.md).

#include "SheetRecipe.h"

#include <string>
#include <vector>

struct LaunchPiece
{
    std::string sheet, frame;
    double centre[2] = {0, 0}; // reference points from the top left
    double size[2] = {0, 0};   // reference points; 0: the frame's own size
};

struct LaunchImage
{
    std::string name; // without ".png"
    int width = 0, height = 0;
};

struct LaunchRecipe
{
    int reference[2] = {320, 480};
    std::string background; // a palette colour's name
    std::vector<LaunchPiece> pieces;
    std::vector<LaunchImage> images;
};

// False, with one line naming the file, for a recipe that cannot be read,
// an unknown key, a bad value, an unknown colour or a frame no sheet has.
bool ReadLaunchRecipe(const std::string& contentDir, const Palette& palette, LaunchRecipe* recipe, std::string* error);

// Each image drawn into outDir as <name>.png: the background, then the
// pieces in order, the reference screen scaled to fit it whole and centred.
bool DrawLaunchImages(const std::string& contentDir, const Palette& palette, const LaunchRecipe& recipe,
                      const std::string& outDir, std::string* error);

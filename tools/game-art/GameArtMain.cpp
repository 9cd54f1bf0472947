// game-art CONTENT_DIR OUT_DIR: draws every sprite sheet of the game
// (CONTENT_DIR/sprites/*.json, in colours of CONTENT_DIR/palette.json) into
// OUT_DIR: <sheet>.png, <sheet>.half.png and <sheet>.frames.json. The same
// sources give the same bytes. A fault prints one line naming the file and
// exits with status 1; wrong arguments exit with status 2.

#include "SheetAtlas.h"
#include "SheetRecipe.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
int Fail(const std::string& line)
{
    std::fprintf(stderr, "game-art: %s\n", line.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs("usage: game-art CONTENT_DIR OUT_DIR\n", stderr);
        return 2;
    }
    const fs::path content = argv[1], out = argv[2];
    std::string error;
    Palette palette;
    if (!ReadPalette((content / "palette.json").string(), "palette.json", &palette, &error))
        return Fail(error);

    std::vector<fs::path> recipes;
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(content / "sprites", failure))
    {
        if (entry.path().extension() == ".json")
            recipes.push_back(entry.path());
    }
    if (failure)
        return Fail("sprites: " + failure.message());
    std::sort(recipes.begin(), recipes.end());
    fs::create_directories(out, failure);
    if (failure)
        return Fail("cannot create " + out.string() + ": " + failure.message());

    for (const fs::path& recipe : recipes)
    {
        SheetRecipe sheet;
        sheet.name = recipe.stem().string();
        sheet.source = "sprites/" + recipe.filename().string();
        SheetAtlas atlas;
        if (!ReadSheetRecipe(recipe.string(), sheet.source, palette, &sheet, &error) ||
            !BuildSheetAtlas(sheet, &atlas, &error) || !WriteSheetAtlas(sheet, atlas, out.string(), &error))
            return Fail(error);
    }
    return 0;
}

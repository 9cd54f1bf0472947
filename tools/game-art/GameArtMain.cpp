// game-art [--cache DIR] CONTENT_DIR OUT_DIR: draws every sprite sheet of
// the game (CONTENT_DIR/sprites/*.json, each frame an SVG picture of
// sprites/<sheet>/, in colours of CONTENT_DIR/palette.json) into OUT_DIR:
// <sheet>.png, <sheet>.half.png and <sheet>.frames.json. With --cache, a
// sheet whose recipe and pictures are unchanged since it was last drawn is
// copied from DIR. The same sources give the same bytes. A fault prints one
// line naming the file and exits with status 1; wrong arguments exit with
// status 2. With CONTENT_DIR/launch.json, the launch images are drawn into
// OUT_DIR/launch/ as well.

#include "LaunchImages.h"
#include "SheetAtlas.h"
#include "SheetCache.h"
#include "SheetRecipe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string cache;
    if (arguments.size() == 4 && arguments[0] == "--cache")
    {
        cache = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() != 2)
    {
        std::fputs("usage: game-art [--cache DIR] CONTENT_DIR OUT_DIR\n", stderr);
        return 2;
    }
    const fs::path content = arguments[0], out = arguments[1];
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
        if (!ReadSheetRecipe(recipe.string(), sheet.source, palette, &sheet, &error))
            return Fail(error);
        const std::string key = cache.empty() ? "" : SheetCacheKey(sheet, ReadText(recipe));
        if (!cache.empty() && CopyCachedSheet(cache, sheet, key, out.string()))
            continue;
        SheetAtlas atlas;
        if (!BuildSheetAtlas(sheet, &atlas, &error) || !WriteSheetAtlas(sheet, atlas, out.string(), &error))
            return Fail(error);
        if (!cache.empty())
            StoreCachedSheet(cache, sheet, key, out.string());
    }
    if (fs::exists(content / "launch.json"))
    {
        LaunchRecipe launch;
        fs::create_directories(out / "launch", failure);
        if (failure)
            return Fail("cannot create " + (out / "launch").string() + ": " + failure.message());
        if (!ReadLaunchRecipe(content.string(), palette, &launch, &error) ||
            !DrawLaunchImages(content.string(), palette, launch, (out / "launch").string(), &error))
            return Fail(error);
    }
    return 0;
}

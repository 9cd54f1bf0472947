// game-sounds CONTENT_DIR OUT_DIR: synthesizes every sound of the game
// (CONTENT_DIR/sounds/*.json) into OUT_DIR/<clip>.wav and lists them in
// OUT_DIR/sounds.json, the table the content expander reads. The same
// sources give the same bytes. A fault prints one line naming the file and
// the clip and exits with status 1; wrong arguments exit with status 2.

#include "SoundRecipe.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace
{
// Returns the exit status, so main can report and leave in one statement.
int Fail(const std::string& line)
{
    std::fprintf(stderr, "game-sounds: %s\n", line.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs("usage: game-sounds CONTENT_DIR OUT_DIR\n", stderr);
        return 2;
    }
    const fs::path content = argv[1], out = argv[2];
    std::vector<fs::path> groups;
    std::error_code failure;
    // Without a "sounds" folder there are no groups, and the run ends by writing an empty table.
    if (fs::is_directory(content / "sounds"))
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(content / "sounds", failure))
        {
            if (entry.path().extension() == ".json")
                groups.push_back(entry.path());
        }
    }
    // Set when the folder could not be opened; the iterator is then already at its end and the
    // loop above did nothing.
    if (failure)
        return Fail("sounds: " + failure.message());
    // Directory order is unspecified. Sorting keeps the table the same from run to run.
    std::sort(groups.begin(), groups.end());
    fs::create_directories(out, failure);
    if (failure)
        return Fail("cannot create " + out.string() + ": " + failure.message());

    // Maps each clip's name to its group file. Output files are named by clip alone, so one name
    // in two groups would overwrite a WAV.
    std::map<std::string, std::string> sources;
    // The ordered variant writes keys in the order they are added below.
    nlohmann::ordered_json table = nlohmann::ordered_json::array();
    std::string error;
    for (const fs::path& group : groups)
    {
        std::vector<SoundRecipe> recipes;
        const std::string source = "sounds/" + group.filename().string();
        if (!ReadSoundRecipes(group.string(), source, &recipes, &error))
            return Fail(error);
        for (const SoundRecipe& recipe : recipes)
        {
            // When the name is taken, emplace keeps the earlier entry, and that entry's source
            // goes into the message.
            auto named = sources.emplace(recipe.name, source);
            if (!named.second)
                return Fail(source + ": clip \"" + recipe.name + "\" is also in " + named.first->second);
            const std::vector<int16_t> samples = SynthesizeSound(recipe);
            const std::string file = recipe.name + ".wav";
            // Sounds are written as they are made, so a later fault leaves the earlier WAVs in
            // place and the table unwritten.
            if (!WriteSoundWav(recipe, samples, (out / file).string(), &error))
                return Fail(error);
            table.push_back({{"name", recipe.name},
                             {"source", source},
                             {"file", file},
                             {"rate", recipe.rate},
                             {"samples", samples.size()},
                             {"loop", recipe.loop}});
        }
    }
    std::ofstream list(out / "sounds.json", std::ios::binary | std::ios::trunc);
    list << table.dump(2) << "\n";
    // Closing flushes the last bytes, so the stream is tested afterwards; a failed open shows up
    // there too.
    list.close();
    if (!list)
        return Fail("cannot write " + (out / "sounds.json").string());
    return 0;
}

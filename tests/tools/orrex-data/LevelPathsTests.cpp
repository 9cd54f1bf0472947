// Every level a description names uses the project's own ".level" extension:
// check bundles copied from older ones kept bringing a foreign scene
// extension back, which the loader accepts but nothing else here writes.
#include "tests/Support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Extensions an "Assets/..." path may carry besides ".level": the assets,
// sources and data files descriptions name.
bool IsAssetExtension(const std::string& extension)
{
    // Compared exactly, dot and case included, so ".PNG" would count as foreign. A new kind of
    // asset that descriptions name under "Assets/" has to be added here.
    static const char* const kAssets[] = {".png", ".wav", ".shader", ".json", ".txt", ".ttf", ".asset",
                                          ".assets", ".prefab", ".mat", ".anim", ".cs"};
    for (const char* known : kAssets)
        if (extension == known)
            return true;
    return false;
}

// Walks the whole value and appends to both lists without clearing them. inLevels says whether the
// value sits under a "levels" key; arrays hand it on to their items, while an object decides it
// afresh for each of its keys.
void CollectLevelPaths(const nlohmann::json& value, bool inLevels, std::vector<std::string>* levels,
                       std::vector<std::string>* foreign)
{
    if (value.is_object())
    {
        for (auto it = value.begin(); it != value.end(); ++it)
            CollectLevelPaths(it.value(), it.key() == "levels", levels, foreign);
    }
    else if (value.is_array())
    {
        for (const nlohmann::json& item : value)
            CollectLevelPaths(item, inLevels, levels, foreign);
    }
    else if (value.is_string())
    {
        const std::string text = value.get<std::string>();
        // The two checks are independent, so one string can land in both lists: "Assets/B.scene"
        // under "levels" is a level and also a foreign path.
        if (inLevels)
            levels->push_back(text);
        if (text.rfind("Assets/", 0) == 0)
        {
            // A path without an extension, such as a folder, gives an empty string here and is
            // passed over.
            const std::string extension = fs::path(text).extension().string();
            if (!extension.empty() && extension != ".level" && !IsAssetExtension(extension))
                foreign->push_back(text);
        }
    }
}

struct DescribedPaths
{
    // Counts the .json files that parsed, whether or not they name a level.
    int files = 0;
    std::vector<std::string> levels;
    std::vector<std::string> problems;
};

DescribedPaths ScanDescriptions(const std::vector<fs::path>& roots)
{
    DescribedPaths paths;
    for (const fs::path& root : roots)
    {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        {
            if (!entry.is_regular_file() || entry.path().extension() != ".json")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            // The last argument turns exceptions off: text that is no JSON comes back as a
            // discarded value, so one such file does not end the scan.
            const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
            if (json.is_discarded())
                continue; // not every .json under tests is a description
            ++paths.files;
            std::vector<std::string> levels, foreign;
            CollectLevelPaths(json, false, &levels, &foreign);
            for (const std::string& level : levels)
            {
                paths.levels.push_back(level);
                // Catches levels outside "Assets/" too, which the foreign list does not cover. A
                // foreign level inside "Assets/" is therefore listed twice, once here and once
                // below.
                if (fs::path(level).extension() != ".level")
                    paths.problems.push_back(entry.path().string() + ": level " + level);
            }
            for (const std::string& path : foreign)
                paths.problems.push_back(entry.path().string() + ": " + path);
        }
    }
    return paths;
}

} // namespace

TEST(LevelPaths, EveryDescribedLevelUsesTheLevelExtension)
{
    const DescribedPaths paths = ScanDescriptions({TestPath("@source/content"), TestPath("@source/tests")});
    // The scan must have seen the check bundles' build settings, or it proves nothing.
    EXPECT_GT(paths.files, 50);
    EXPECT_GT(paths.levels.size(), 20u);
    std::string listed;
    // Gathers the problems into one message, so a failing run shows all the paths at once.
    for (const std::string& problem : paths.problems)
        listed += "  " + problem + "\n";
    EXPECT_TRUE(paths.problems.empty()) << "paths with another scene extension:\n" << listed;
}

// Proves that the collector can find something, since the test above passes when it reports
// nothing. The script path must be let through, and the foreign path in m_Other must be found
// although it is not under "levels".
TEST(LevelPaths, AForeignSceneExtensionIsFound)
{
    const nlohmann::json description = nlohmann::json::parse(R"({"objects": [
        {"class": "BuildSettings", "fields": {"levels": ["Assets/A.level", "Assets/B.scene"]}},
        {"class": "MonoScript", "fields": {"m_PathName": "Assets/Scripts/Mover.cs", "m_Other": "Assets/C.unity"}}]})");
    std::vector<std::string> levels, foreign;
    CollectLevelPaths(description, false, &levels, &foreign);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((std::vector<std::string>{"Assets/A.level", "Assets/B.scene"}), levels);
    EXPECT_EQ((std::vector<std::string>{"Assets/B.scene", "Assets/C.unity"}), foreign);
}

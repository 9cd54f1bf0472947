// Golden files of the parser: each corpus/NAME.shader parses (for OpenGL ES
// 2.0) into the JSON of corpus/NAME.json, printed as "orrex-data shader"
// prints it. ORREX_UPDATE_GOLDENS=1 rewrites the golden files.
#include "ShaderLangTestContext.h"
#include "tools/data-builder/ShaderParseJSON.h"
#include "Support/TestPaths.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

std::vector<std::string> CorpusNames()
{
    std::vector<std::string> names;
    DIR* dir = opendir(TestPath(ORREX_SHADER_CORPUS_DIR));
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir))
    {
        std::string file = entry->d_name;
        const std::string suffix = ".shader";
        if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    closedir(dir);
    return names;
}
} // namespace

class ShaderCorpusTest : public ShaderLangTest
{
};

TEST_F(ShaderCorpusTest, EveryShaderParsesIntoItsGoldenFile)
{
    const char* update = std::getenv("ORREX_UPDATE_GOLDENS");
    std::vector<std::string> names = CorpusNames();
    ASSERT_GE(names.size(), 10u);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        // Each shader starts with fresh tag, property and keyword tables, as
        // the command does.
        CleanupShaderLang();
        InitShaderLang();
        const std::string base = std::string(TestPath(ORREX_SHADER_CORPUS_DIR)) + "/" + name;
        ParsedShader shader = Parse(ReadFile(base + ".shader"));
        std::string printed = ShaderParseToJSON(shader.get(), errors).dump(2) + "\n";
        if (update != nullptr && std::string(update) == "1")
        {
            std::ofstream(base + ".json", std::ios::binary) << printed;
            continue;
        }
        EXPECT_EQ(ReadFile(base + ".json"), printed);
    }
}

// `orrex-data build ... --managed DIR` makes the native image of each of the
// bundle's own assemblies where it has none or one that does not match, and
// records it; it keeps one that matches, and a compiler that fails stops the
// build with its reason. The tool runs as a subprocess, as a user runs it.
#include "Runtime/Mono/AssemblyRecord.h"
#include "Runtime/Mono/CompiledAssemblyImages.h"
#include "Runtime/Mono/CompiledImageCheck.h"
#include "Support/TestPaths.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A bundle whose scripts are the game's extras: the engine's assembly and the
// packs they are compiled against beside them, copied from the build.
const char* const kDescription = R"({"files": [{"name": "mainData", "objects": [
  {"class": "PlayerSettings", "localID": 1, "fields": {"productName": "Images", "companyName": "Me"}},
  {"class": "MonoManager", "localID": 6, "fields": {"m_AssemblyNames": ["OrrexEngine.dll", "OrrexGameExtras.dll"]}}
]}]})";

class CompiledImageMakingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(TestPath(ORREX_MANAGED_BUILD_DIR)) / "OrrexGameExtras.dll.so"))
            GTEST_SKIP() << "built without native images (ORREX_AOT=OFF)";
        fs::create_directories(m_Managed);
        for (const char* name : {"OrrexEngine.dll", "OrrexGameExtras.dll", "OrrexGameExtras.dll.mdb", "OrrexSpriteKit.dll",
                                 "OrrexTweens.dll"})
            fs::copy_file(fs::path(TestPath(ORREX_MANAGED_BUILD_DIR)) / name, m_Managed / name);
        std::ofstream(m_Bundle / "images.json") << kDescription;
    }

    // The build's exit status; its output in m_Output.
    int Build(const std::string& environment = std::string())
    {
        const std::string command = "cd '" + m_Bundle.string() + "' && " + environment + " '" +
                                    TestPath(ORREX_DATA_TOOL_PATH) +
                                    "' build images.json Data --managed Data/Managed > output.txt 2>&1";
        const int raw = std::system(command.c_str());
        m_Output = ReadBytes(m_Bundle / "output.txt");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::string Image() const { return ReadBytes(m_Managed / "OrrexGameExtras.dll.so"); }

    // The image reads as made from the folder's extras, and the record's
    // line for it is its own; the engine, which the player holds, has none.
    void ExpectRecordedImage()
    {
        const std::string image = Image();
        CompiledImageIdentity identity;
        ASSERT_EQ("", ReadCompiledImage(image.data(), image.size(), &identity));
        EXPECT_EQ("", FindCompiledImageMismatch(identity, "OrrexGameExtras.dll", ReadFolderAssemblyIDs(m_Managed)));
        AssemblyRecord record;
        ASSERT_TRUE(ParseAssemblyRecord(ReadBytes(m_Bundle / "Data/assemblies.crc"), &record));
        ASSERT_EQ(3u, record.size());
        EXPECT_EQ("OrrexGameExtras.dll.so", record[2].name);
        EXPECT_TRUE(AssemblyMatchesRecord(record, "OrrexGameExtras.dll.so", image));
        EXPECT_FALSE(fs::exists(m_Managed / "OrrexEngine.dll.so"));
        for (const auto& entry : fs::directory_iterator(m_Managed))
            EXPECT_NE('.', entry.path().filename().string()[0]) << "left behind: " << entry.path();
    }

    TemporaryFolder m_Folder;
    fs::path m_Bundle = fs::path(m_Folder.Path()) / "images";
    fs::path m_Managed = m_Bundle / "Data/Managed";
    std::string m_Output;
};
} // namespace

// Made when missing, kept when it matches, made again when it is another
// build's or a folder stands in its place. About 2 s.
TEST_F(CompiledImageMakingTest, TheBuildMakesTheImageOfEachOwnAssemblyThatHasNoneOrNoMatchingOne)
{
    ASSERT_EQ(0, Build()) << m_Output;
    ExpectRecordedImage();
    const std::string made = Image();

    ASSERT_EQ(0, Build()) << m_Output;
    EXPECT_EQ(made, Image()) << "a matching image is kept (the compiler makes different bytes each time)";
    ExpectRecordedImage();

    const std::string id = ReadModuleVersionID(ReadBytes(m_Managed / "OrrexGameExtras.dll"));
    std::string another = made;
    for (size_t at = another.find(id); at != std::string::npos; at = another.find(id, at + 1))
        another.replace(at, 1, id[0] == 'A' ? "B" : "A");
    WriteBytes(m_Managed / "OrrexGameExtras.dll.so", another);
    ASSERT_EQ(0, Build()) << m_Output;
    EXPECT_NE(another, Image());
    ExpectRecordedImage();

    fs::remove(m_Managed / "OrrexGameExtras.dll.so");
    fs::create_directories(m_Managed / "OrrexGameExtras.dll.so/inside");
    ASSERT_EQ(0, Build()) << m_Output;
    ExpectRecordedImage();
}

// The compiler's failure is the build's: one line with its reason, status
// 1, and neither the data nor an image written.
TEST_F(CompiledImageMakingTest, ACompilerThatFailsStopsTheBuildWithItsReason)
{
    ASSERT_EQ(1, Build("MONO_ENV_OPTIONS=--no-such-option")) << m_Output;
    EXPECT_NE(m_Output.find("orrex-data: images.json: cannot make the compiled image of OrrexGameExtras.dll: Mono's "
                            "compiler did not make it (status 1): Unknown command line option: '--no-such-option'\n"),
              std::string::npos)
        << m_Output;
    EXPECT_FALSE(fs::exists(m_Bundle / "Data/mainData"));
    EXPECT_FALSE(fs::exists(m_Bundle / "Data/assemblies.crc"));
    for (const auto& entry : fs::directory_iterator(m_Managed))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".so")) << entry.path();
}

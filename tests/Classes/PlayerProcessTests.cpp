// The player as a person runs it: a subprocess on a bundle folder, judged by
// its console log, its exit status and the files it writes.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/AssemblyTables.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <limits>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <iterator>
#include <link.h>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <zlib.h>

namespace
{
using ProcessResult = PlayerRun;

ProcessResult RunPlayer(const std::string& arguments, const std::string& prefix = std::string())
{
    return RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), arguments, prefix);
}

const char* const kDeterministic = "--frames 30 --frame-time 0.0166667";

std::string SampleBundle()
{
    return TestPath(ORREX_SAMPLE_BUNDLE_DIR);
}

bool BuildDescription(const std::string& json, const std::string& outDir)
{
    const std::string path = outDir + "/description.json";
    std::ofstream(path) << json;
    const std::string command = std::string("'") + TestPath(ORREX_DATA_TOOL_PATH) + "' build '" + path + "' '" + outDir + "'";
    return std::system(command.c_str()) == 0;
}

// The player on a bundle whose mainData holds only the objects given (a JSON
// list of the data builder's objects).
// Every bundle needs the built-in resources; a test's bundle links the sample's.
void LinkBuiltinResources(const TemporaryFolder& bundle)
{
    std::filesystem::create_symlink(SampleBundle() + "/Data/orrex default resources",
                                    bundle / "Data/orrex default resources");
}

ProcessResult RunOnMainData(const std::string& objects)
{
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    EXPECT_TRUE(BuildDescription("{\"files\": [{\"name\": \"mainData\", \"objects\": [" + objects + "]}]}",
                                 bundle / "Data"));
    LinkBuiltinResources(bundle);
    return RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
}

TEST(PlayerProcess, PlaysTheSampleBundleAndQuitsAfterTheFrameLimit)
{
    const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic);
    EXPECT_EQ(0, result.status) << result.output;
    for (const char* line : {"-> registered mono modules ", "-> applicationDidFinishLaunching()\n",
                             "Creating OpenGLES2.0 graphics device\n", "Initialize engine version: 3.5.7f6\n"})
        EXPECT_NE(std::string::npos, result.output.find(line)) << line << "\n" << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("intialization failed")) << result.output;
    EXPECT_EQ("", UnexpectedLogEntries(result.output)) << result.output;
}

// The number printed after marker on its line; NaN when the line is missing.
double NumberAfter(const std::string& output, const std::string& marker)
{
    const size_t at = output.find(marker);
    if (at == std::string::npos)
        return std::nan("");
    return std::strtod(output.c_str() + at + marker.size(), nullptr);
}

// The sample's script component: its stored speed (2.5, not the script's
// initialiser 1), one second of movement, the coroutine's turn, the quit.
TEST(PlayerProcess, TheSampleMoverMovesAtItsStoredSpeedAndTurnsBackAfterOneSecond)
{
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 120 --frame-time 0.02");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("SampleMover start: speed 2.50\n")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("SampleMover reversed: speed -2.50 x=")) << result.output;
    const double reversedAt = NumberAfter(result.output, "SampleMover reversed: speed -2.50 x=");
    const double quitAt = NumberAfter(result.output, "SampleMover quit: x=");
    EXPECT_NEAR(reversedAt, 2.5, 0.2) << result.output;
    EXPECT_LE(quitAt, reversedAt - 1.0) << result.output;
    for (const char* problem : {"Failed loading assembly", "different serialization layout"})
        EXPECT_EQ(std::string::npos, result.output.find(problem)) << problem << "\n" << result.output;
}

namespace
{
namespace fs = std::filesystem;

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A bundle of links to the files of a built one, but for the image of the
// named assembly, a copy of its own, and the record, with its image lines or
// without them (as a bundle built before images were recorded has it).
void LinkBundleWithImageCopy(const std::string& built, const fs::path& bundle, const std::string& assembly,
                             bool imageLines)
{
    fs::create_directories(bundle / "Data/Managed");
    if (fs::exists(built + "/Info.json"))
        fs::create_symlink(built + "/Info.json", bundle / "Info.json");
    for (const auto& entry : fs::directory_iterator(built + "/Data"))
    {
        const std::string name = entry.path().filename();
        if (name != "Managed" && name != "assemblies.crc")
            fs::create_symlink(entry.path(), bundle / "Data" / name);
    }
    for (const auto& entry : fs::directory_iterator(built + "/Data/Managed"))
    {
        const std::string name = entry.path().filename();
        if (name == assembly + ".so")
            fs::copy_file(fs::canonical(entry.path()), bundle / "Data/Managed" / name);
        else
            fs::create_symlink(entry.path(), bundle / "Data/Managed" / name);
    }
    std::istringstream lines(ReadFileBytes(built + "/Data/assemblies.crc"));
    std::string record;
    for (std::string line; std::getline(lines, line);)
    {
        if (imageLines || line.find(".dll.so ") == std::string::npos)
            record += line + "\n";
    }
    WriteFileBytes(bundle / "Data/assemblies.crc", record);
}

// The image as one made from another build of its assembly: the ID it
// names its assembly by (the text after the assembly's name in its table,
// and the copy the runtime compares) made another.
std::string AsAnotherBuildsImage(std::string image, const std::string& assemblyName)
{
    const std::string row = assemblyName + std::string(1, '\0');
    for (size_t at = image.find(row); at != std::string::npos; at = image.find(row, at + 1))
    {
        const std::string id = image.substr(at + row.size(), 36);
        if (id.size() != 36 || id[8] != '-' || id[13] != '-' || id[18] != '-' || id[23] != '-')
            continue;
        std::string other = id;
        other[0] = other[0] == 'A' ? 'B' : 'A';
        for (size_t copy = image.find(id); copy != std::string::npos; copy = image.find(id, copy + 1))
            image.replace(copy, id.size(), other);
        return image;
    }
    ADD_FAILURE() << "no ID of " << assemblyName << " in the image";
    return image;
}
} // namespace

// The sample's script assembly runs ahead of time only from its image; a
// bundle built before images were made (no image, no image lines in its
// record) runs compiled at run time and says so in one line naming the
// command that makes them; --jit says so too. The engine's and the packs'
// code is linked into the player: they have no image on disk.
TEST(PlayerProcess, ScriptAssembliesRunFromTheirImagesOrAreCompiledAtRunTimeWhenTheBundleHasNone)
{
    const std::string managed = SampleBundle() + "/Data/Managed/";
    if (!fs::exists(managed + "OrrexGame.dll.so"))
        GTEST_SKIP() << "built without native images (ORREX_AOT=OFF)";
    ASSERT_FALSE(fs::exists(managed + "OrrexEngine.dll.so"));
    const struct
    {
        const char* name;
        bool image;
        const char* option;
        const char* line; // the one line about compiling at run time, or none
    } cases[] = {
        {"its image", true, "", nullptr},
        {"no image", false, "",
         "Scripts are compiled at run time (the bundle has no compiled images; 'orrex-data build DESCRIPTION.json Data "
         "--managed Data/Managed' makes them); assemblies without a compiled image: OrrexGame.dll\n"},
        {"its image, --jit", true, "--jit ", "Scripts are compiled at run time (--jit); assemblies without a compiled image: none\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder bundle;
        LinkBundleWithImageCopy(SampleBundle(), bundle.Path(), "OrrexGame.dll", c.image);
        if (!c.image)
            fs::remove(bundle / "Data/Managed/OrrexGame.dll.so");
        const ProcessResult result =
            RunPlayer("--bundle '" + bundle.Path() + "' " + c.option + "--frames 120 --frame-time 0.02");
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("OrrexGame.dll into Orrex Root Domain\n")) << result.output;
        EXPECT_NEAR(NumberAfter(result.output, "SampleMover reversed: speed -2.50 x="), 2.5, 0.2) << result.output;
        const size_t line = c.line == nullptr ? std::string::npos : result.output.find(c.line);
        EXPECT_EQ(c.line != nullptr, line != std::string::npos) << result.output;
        EXPECT_EQ(std::string::npos,
                  result.output.find("compiled at run time", line == std::string::npos ? 0 : line + std::strlen(c.line)))
            << "one line\n" << result.output;
    }
}

// An image that is damaged, cut, of another assembly or build, or a folder,
// with the record's image lines and with a record made before them: the
// start-up ends with status 1 and one line naming the image and the command
// that makes it again, before the runtime starts (so it never loads it), in
// either mode. The game's cases are the two that crashed the player.
TEST(PlayerProcess, AnImageThatIsDamagedOrNotItsAssemblysIsRefusedBeforeTheRuntimeStarts)
{
    if (!fs::exists(SampleBundle() + "/Data/Managed/OrrexGame.dll.so"))
        GTEST_SKIP() << "built without native images (ORREX_AOT=OFF)";
    const std::string game = TestPath(ORREX_GAME_BUNDLE_DIR);
    const std::string extrasImage = ReadFileBytes(fs::canonical(game + "/Data/Managed/OrrexGameExtras.dll.so"));
    struct Case
    {
        const char* name;
        std::string built;
        const char* assembly;
        bool imageLines;
        std::function<void(const fs::path& image)> damage;
        const char* what;
        const char* option;
    };
    const auto flip = [](const fs::path& image) {
        std::string bytes = ReadFileBytes(image);
        for (size_t i = 0; i < 32; ++i)
            bytes[bytes.size() / 2 + 97 * i] ^= char(1 << (i % 8));
        WriteFileBytes(image, bytes);
    };
    const auto cut = [](const fs::path& image) { fs::resize_file(image, 14128); };
    const auto folder = [](const fs::path& image) {
        fs::remove(image);
        fs::create_directory(image);
    };
    const auto anotherBuild = [](const fs::path& image) {
        WriteFileBytes(image, AsAnotherBuildsImage(ReadFileBytes(image), "OrrexGame"));
    };
    const Case cases[] = {
        {"32 flipped bits", SampleBundle(), "OrrexGame.dll", true, flip,
         "differs from the image recorded when the data was built (its size or checksum differs from the bundle's "
         "assembly record)", ""},
        {"cut", SampleBundle(), "OrrexGame.dll", true, cut,
         "is damaged (its section headers lie past the end of the file (14128 bytes))", ""},
        {"cut, --jit", SampleBundle(), "OrrexGame.dll", true, cut,
         "is damaged (its section headers lie past the end of the file (14128 bytes))", "--jit "},
        {"another build's", SampleBundle(), "OrrexGame.dll", true, anotherBuild,
         "was made from another build of OrrexGame.dll", ""},
        {"the extras' image in its place", SampleBundle(), "OrrexGame.dll", true,
         [&](const fs::path& image) { WriteFileBytes(image, extrasImage); },
         "is the image of OrrexGameExtras.dll, not of OrrexGame.dll", ""},
        {"mainData in its place", SampleBundle(), "OrrexGame.dll", true,
         [](const fs::path& image) { WriteFileBytes(image, ReadFileBytes(image.parent_path().parent_path() / "mainData")); },
         "is damaged (it is not an ELF file)", ""},
        {"a folder", SampleBundle(), "OrrexGame.dll", true, folder, "is a folder, not a file", ""},
        {"gone", SampleBundle(), "OrrexGame.dll", true, [](const fs::path& image) { fs::remove(image); },
         "is missing (the bundle's assembly record lists it)", ""},
        {"cut, a record without images", SampleBundle(), "OrrexGame.dll", false, cut,
         "is damaged (its section headers lie past the end of the file (14128 bytes))", ""},
        {"another build's, a record without images", SampleBundle(), "OrrexGame.dll", false, anotherBuild,
         "was made from another build of OrrexGame.dll", ""},
        {"a folder, a record without images", SampleBundle(), "OrrexGame.dll", false, folder,
         "is a folder, not a file", ""},
        {"the game's extras cut to 14128 bytes", game, "OrrexGameExtras.dll", true, cut,
         "is damaged (its section headers lie past the end of the file (14128 bytes))", ""},
        {"the game's image with 1024 zeroed bytes from byte 201616", game, "OrrexGame.dll", true,
         [](const fs::path& image) {
             std::string bytes = ReadFileBytes(image);
             std::fill(bytes.begin() + 201616, bytes.begin() + 201616 + 1024, '\0');
             WriteFileBytes(image, bytes);
         },
         "differs from the image recorded when the data was built", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder bundle;
        LinkBundleWithImageCopy(c.built, bundle.Path(), c.assembly, c.imageLines);
        c.damage(fs::path(bundle / "Data/Managed") / (std::string(c.assembly) + ".so"));
        const ProcessResult result =
            RunPlayer("--bundle '" + bundle.Path() + "' " + c.option + "--frames 40 --frame-time 0.05");
        EXPECT_EQ(1, result.status) << result.output;
        const std::string line = "Compiled image 'Data/Managed/" + std::string(c.assembly) + ".so' " + c.what;
        const size_t at = result.output.find(line);
        ASSERT_NE(std::string::npos, at) << result.output;
        EXPECT_EQ(result.output.find('\n', at),
                  result.output.find("; make it again with 'orrex-data build DESCRIPTION.json Data --managed Data/Managed'\n", at) +
                      std::strlen("; make it again with 'orrex-data build DESCRIPTION.json Data --managed Data/Managed'"))
            << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("Mono path[0]")) << result.output;
    }
}

// With a fixed frame time every frame moves the clock by it, the frames
// after the level's reset included: the mover's x after the same frames is
// proportional to the frame time, with no nominal step of another length.
TEST(PlayerProcess, AFixedFrameTimeIsTheStepOfEveryFrameFromTheFirst)
{
    long steps = -1;
    for (const double frameTime : {0.04, 0.1, 0.2})
    {
        SCOPED_TRACE(frameTime);
        const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() +
                                               "' --frames 1 --frame-time " + std::to_string(frameTime));
        EXPECT_EQ(0, result.status) << result.output;
        const double x = NumberAfter(result.output, "SampleMover quit: x=");
        const double step = 2.5 * frameTime;
        const long k = std::lround(x / step);
        EXPECT_GE(k, 1) << result.output;
        EXPECT_NEAR(k * step, x, 0.006) << result.output;
        if (steps >= 0)
        {
            EXPECT_EQ(steps, k) << result.output;
        }
        steps = k;
    }
}

TEST(PlayerProcess, PlaysABundleNamedRelativeToTheWorkingFolder)
{
    const std::filesystem::path bundle(SampleBundle());
    const ProcessResult result =
        RunPlayer("--bundle '" + bundle.filename().string() + "' " + kDeterministic,
                  "cd '" + bundle.parent_path().string() + "' &&");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Initialize engine version: 3.5.7f6\n")) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("intialization failed")) << result.output;
}

// The line after the start-up's own says where the player looked and why
// nothing was there.
TEST(PlayerProcess, WithoutMainDataStartUpFailsWithStatusOneNamingTheFolderLookedIn)
{
    TemporaryFolder folder;
    std::filesystem::create_directories(folder / "empty/Data");
    std::filesystem::create_directories(folder / "bare");
    std::filesystem::create_directories(folder / "built/Data");
    std::ofstream(folder / "built/Data/mainData") << "x";
    const struct
    {
        std::string bundle;
        std::string line;
    } cases[] = {
        {folder / "empty", "It looked for '" + (folder / "empty/Data/mainData") +
                               "': the bundle's Data folder holds no mainData; orrex-data build writes it."},
        {folder / "gone", "It looked for '" + (folder / "gone/Data/mainData") + "': the bundle folder '" +
                              (folder / "gone") + "' does not exist."},
        {folder / "bare", "It looked for '" + (folder / "bare/Data/mainData") + "': the bundle folder '" +
                              (folder / "bare") + "' has no Data folder."},
        {folder / "built/Data/", "It looked for '" + (folder / "built/Data/Data/mainData") + "': '" +
                                     (folder / "built/Data") + "' is a bundle's Data folder itself; the bundle is its parent, '" +
                                     (folder / "built") + "'."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bundle);
        const ProcessResult result = RunPlayer("--bundle '" + c.bundle + "' " + kDeterministic);
        EXPECT_EQ(1, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("No mainData file was found, quitting player!\n" + c.line +
                                                        "\n   engine intialization failed\n"))
            << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("Creating OpenGLES2.0 graphics device")) << result.output;
    }
}

// A bundle without the built-in resources ends start-up naming the file,
// before the graphics start and before a frame shows only the clear colour.
TEST(PlayerProcess, WithoutTheBuiltinResourcesStartUpFailsWithStatusOneNamingTheFile)
{
    TemporaryFolder bundle;
    std::filesystem::copy(SampleBundle() + "/Data", bundle / "Data", std::filesystem::copy_options::recursive);
    std::filesystem::remove(bundle / "Data/orrex default resources");
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("No built-in resources file was found at '" + bundle.Path() +
                                                    "/Data/orrex default resources', quitting player!\n"
                                                    "   engine intialization failed\n"))
        << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("Creating OpenGLES2.0 graphics device")) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("Arial.ttf")) << result.output;
}

TEST(PlayerProcess, MainDataWithoutTheRenderManagerCannotBePreloaded)
{
    const ProcessResult result = RunOnMainData("{\"class\": \"PlayerSettings\", \"localID\": 1},"
                                               "{\"class\": \"InputManager\", \"localID\": 2},"
                                               "{\"class\": \"BuildSettings\", \"localID\": 12}");
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("PlayerInitEngineNoGraphics settings: Could not preload global "
                                                    "game manager #6\n   engine intialization failed\n"))
        << result.output;
}

TEST(PlayerProcess, ACorruptedMainDataIsNamedWithItsReasonBeforeStartUpGivesUp)
{
    std::string sample;
    {
        std::ifstream in(SampleBundle() + "/Data/mainData", std::ios::binary);
        sample.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(sample.size(), 100u);
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    const std::string mainData = bundle / "Data/mainData";
    std::ofstream(mainData, std::ios::binary) << sample.substr(0, sample.size() / 2);
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(1, result.status) << result.output;
    const size_t named = result.output.find("Failed to read file '" + mainData + "' because it is corrupted.\n"
                                            "Its header gives a length of " + std::to_string(sample.size()) +
                                            " bytes, but only " + std::to_string(sample.size() / 2) + " are there.");
    const size_t givesUp = result.output.find("PlayerInitEngineNoGraphics settings: Could not preload global game "
                                              "manager #0\n   engine intialization failed\n");
    EXPECT_NE(std::string::npos, named) << result.output;
    EXPECT_NE(std::string::npos, givesUp) << result.output;
    EXPECT_LT(named, givesUp);
}

// A shared-assets file copied over mainData: its first object is a texture,
// which is named and never made (making it would need the graphics device).
TEST(PlayerProcess, AMainDataOfAnotherFilesObjectsIsRefusedByClassBeforeAnythingIsMade)
{
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    std::filesystem::copy_file(SampleBundle() + "/Data/sharedassets0.assets", bundle / "Data/mainData");
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(std::string::npos,
              result.output.find("PlayerInitEngineNoGraphics settings: Could not preload global game manager #0: "
                                 "object 1 of mainData is a Texture2D, not a PlayerSettings\n"
                                 "   engine intialization failed\n"))
        << result.output;
}

// The sample's game assembly damaged in a copy of the bundle: the player
// names it from the bundle's assembly record and stops before the managed
// runtime reads it; without the record the bundle loads as it always did.
TEST(PlayerProcess, AGameAssemblyThatDiffersFromTheBundlesRecordStopsTheStartUp)
{
    const std::string game = SampleBundle() + "/Data/Managed/OrrexGame.dll";
    std::string good;
    {
        std::ifstream in(game, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(good.size(), 1100u);
    ASSERT_TRUE(std::filesystem::exists(SampleBundle() + "/Data/assemblies.crc"));
    std::string flipped = good;
    flipped[1054] = char(flipped[1054] ^ 0x08);
    // The other damages are the manager's own tests.
    const std::pair<const char*, std::string> cases[] = {
        {"one flipped bit", flipped},
        {"truncated to half", good.substr(0, good.size() / 2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        TemporaryFolder bundle;
        std::filesystem::copy(SampleBundle() + "/Data", bundle / "Data", std::filesystem::copy_options::recursive);
        const std::string copy = bundle / "Data/Managed/OrrexGame.dll";
        std::filesystem::remove(copy);
        std::ofstream(copy, std::ios::binary) << c.second;
        const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
        EXPECT_EQ(1, result.status) << result.output;
        EXPECT_NE(std::string::npos,
                  result.output.find("Managed assembly 'Data/Managed/OrrexGame.dll' is damaged (size or checksum "
                                     "differs from the one recorded when the bundle was built)\n"))
            << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("OrrexGame.dll into")) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("   script assembly loading failed\n")) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("gfx intialization failed")) << result.output;
    }

    TemporaryFolder bundle;
    std::filesystem::copy(SampleBundle() + "/Data", bundle / "Data", std::filesystem::copy_options::recursive);
    std::filesystem::remove(bundle / "Data/assemblies.crc");
    const ProcessResult unrecorded = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(0, unrecorded.status) << unrecorded.output;
    EXPECT_NE(std::string::npos, unrecorded.output.find("OrrexGame.dll into")) << unrecorded.output;
}

// 256 zeroed bytes among the assembly's table rows after the module's, and
// with record its line made for the damaged bytes.
void ZeroTableRows(const std::filesystem::path& managed, const std::string& name, bool rerecord)
{
    std::string image;
    {
        std::ifstream in(managed / name, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t rows = AssemblyTableRowsAt(image);
    ASSERT_GT(rows, 0u);
    ASSERT_LT(rows + 512, image.size());
    std::fill(image.begin() + std::ptrdiff_t(rows + 256), image.begin() + std::ptrdiff_t(rows + 512), '\0');
    std::ofstream(managed / name, std::ios::binary | std::ios::trunc) << image;
    if (!rerecord)
        return;
    const std::filesystem::path recordPath = managed.parent_path() / "assemblies.crc";
    std::ifstream in(recordPath);
    std::string record;
    for (std::string line; std::getline(in, line);)
    {
        if (line.compare(0, name.size() + 1, name + " ") == 0)
        {
            char crc[9];
            std::snprintf(crc, sizeof crc, "%08x",
                          unsigned(crc32(0L, reinterpret_cast<const Bytef*>(image.data()), uInt(image.size()))));
            line = name + " " + std::to_string(image.size()) + " " + crc;
        }
        record += line + "\n";
    }
    in.close();
    std::ofstream(recordPath, std::ios::trunc) << record;
}

// Damaged installs, with the record and without it: each ends the start-up
// with status 1 and a line naming the assembly, and the closing line says an
// assembly failed, not the graphics device.
TEST(PlayerProcess, AMissingSwappedOrCutAssemblyEndsTheStartUpNamingIt)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* name;
        std::string bundle;
        bool keepRecord;
        void (*damage)(const fs::path& managed);
        const char* line;
    };
    const Case cases[] = {
        {"the engine and the game swapped, no record", SampleBundle(), false,
         [](const fs::path& managed) {
             // The game's image goes too: it would be refused first, as the
             // image of another build of the "OrrexGame.dll" it lies beside.
             fs::remove(managed / "OrrexGame.dll.so");
             fs::rename(managed / "OrrexEngine.dll", managed / "swap");
             fs::rename(managed / "OrrexGame.dll", managed / "OrrexEngine.dll");
             fs::rename(managed / "swap", managed / "OrrexGame.dll");
         },
         "The engine assembly 'Data/Managed/OrrexEngine.dll' does not have the object layout the engine needs: "
         "it has no class OrrexEngine.Object"},
        {"the engine deleted, no record", SampleBundle(), false,
         [](const fs::path& managed) { fs::remove(managed / "OrrexEngine.dll"); }, "/Data/Managed/OrrexEngine.dll\" failed!"},
        {"the engine deleted", SampleBundle(), true,
         [](const fs::path& managed) { fs::remove(managed / "OrrexEngine.dll"); },
         "Managed assembly 'Data/Managed/OrrexEngine.dll' is missing (the bundle's assembly record lists it)"},
        {"an assembly the record does not list", SampleBundle(), true,
         [](const fs::path& managed) { fs::copy_file(managed / "OrrexGame.dll", managed / "Extra.dll"); },
         "Managed assembly 'Data/Managed/Extra.dll' is not in the bundle's assembly record"},
        {"the game's save-data pack cut to 7 bytes", TestPath(ORREX_GAME_BUNDLE_DIR), true,
         [](const fs::path& managed) { fs::resize_file(managed / "OrrexSaveData.dll", 7); },
         "Managed assembly 'Data/Managed/OrrexSaveData.dll' is damaged"},
        {"the game's save-data pack cut to 7 bytes, no record", TestPath(ORREX_GAME_BUNDLE_DIR), false,
         [](const fs::path& managed) { fs::resize_file(managed / "OrrexSaveData.dll", 7); },
         "Managed assembly 'Data/Managed/OrrexSaveData.dll' is damaged (it does not start as a program image does); "
         "no managed assembly is loaded"},
        // A record is a checksum, not a proof: one made for damaged bytes
        // matches them, and the tables' damage still ends the start-up.
        {"the gui kit's table rows zeroed, the record made anew", TestPath(ORREX_GAME_BUNDLE_DIR), true,
         [](const fs::path& managed) { ZeroTableRows(managed, "OrrexGuiKit.dll", true); },
         "Managed assembly 'Data/Managed/OrrexGuiKit.dll' is damaged (the "},
        {"the save-data pack's table rows zeroed, no record", TestPath(ORREX_GAME_BUNDLE_DIR), false,
         [](const fs::path& managed) { ZeroTableRows(managed, "OrrexSaveData.dll", false); },
         "Managed assembly 'Data/Managed/OrrexSaveData.dll' is damaged (the "},
        {"a folder in place of the record", SampleBundle(), true,
         [](const fs::path& managed) {
             fs::remove(managed.parent_path() / "assemblies.crc");
             fs::create_directory(managed.parent_path() / "assemblies.crc");
         },
         "The assembly record 'Data/assemblies.crc' is a folder, not a file; no managed assembly is loaded"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder bundle;
        // The sample bundle is the build folder: only its Data is the bundle's.
        fs::copy(c.bundle + "/Data", bundle / "Data", fs::copy_options::recursive);
        if (fs::exists(c.bundle + "/Info.json"))
            fs::copy_file(c.bundle + "/Info.json", bundle / "Info.json");
        if (!c.keepRecord)
            fs::remove(bundle / "Data/assemblies.crc");
        c.damage(bundle / "Data/Managed");
        // The engine's own checks; ahead of time only, the runtime refuses
        // such a folder first (GameCompiledOnly).
        const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' --jit " + kDeterministic);
        EXPECT_EQ(1, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find(c.line)) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("   script assembly loading failed\n")) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("gfx intialization failed")) << result.output;
    }
}

// Under an address space limit the player either runs or ends at once with
// one line saying what it needs: never a signal from inside a library or
// the runtime, and never a hang. A limit above the need depends on the
// machine's processors (a thread stack for each), so 1.5 GiB may go either way.
TEST(PlayerProcess, AnAddressSpaceLimitTooLowForARunEndsTheStartUpWithItsLine)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve their shadow memory beyond any such limit";
#endif
    struct Case
    {
        const char* name;
        int mebibytes;
        bool mayRun;
    };
    const Case cases[] = {{"256 MiB", 256, false}, {"768 MiB", 768, false}, {"1.5 GiB", 1536, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic,
                                               "ulimit -v " + std::to_string(c.mebibytes * 1024) + " &&");
        const std::string line = "The address space limit (ulimit -v) of " + std::to_string(c.mebibytes) +
                                 " MiB is below the ";
        const bool refused = result.output.find(line) != std::string::npos;
        if (refused || !c.mayRun)
        {
            EXPECT_EQ(1, result.status) << result.output;
            EXPECT_TRUE(refused) << result.output;
            EXPECT_NE(std::string::npos, result.output.find(" MiB the player needs for its threads, the graphics "
                                                            "context and the managed runtime\n"))
                << result.output;
            EXPECT_EQ(std::string::npos, result.output.find("Mono path")) << "before anything starts";
        }
        else
        {
            EXPECT_EQ(0, result.status) << result.output;
        }
    }
}

TEST(PlayerProcess, ALevelWhoseLocalIDsCannotBeGivenInstanceIDsIsRefusedAndThePlayerGoesOnToStatusOne)
{
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    // The global managers start-up needs, and an object whose preallocated
    // instance ID (2 x its local ID) would overflow.
    ASSERT_TRUE(BuildDescription("{\"files\": [{\"name\": \"mainData\", \"objects\": ["
                                 "{\"class\": \"PlayerSettings\", \"localID\": 1},"
                                 "{\"class\": \"InputManager\", \"localID\": 2},"
                                 "{\"class\": \"RenderManager\", \"localID\": 7},"
                                 "{\"class\": \"BuildSettings\", \"localID\": 12},"
                                 "{\"class\": \"QualitySettings\", \"localID\": 14},"
                                 "{\"class\": \"GameObject\", \"localID\": 1090519143}]}]}",
                                 bundle / "Data"));
    LinkBuiltinResources(bundle);
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    // It plays on without the file; the status says a file was refused.
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Failed to read file '" + bundle.Path() +
                                                    "/Data/mainData' because it is corrupted.\nIts local ID "
                                                    "1090519143 leaves no room for an instance ID of its own."))
        << result.output;
}

TEST(PlayerProcess, SavesTheBackBufferOfEachGivenFrameAsPNG)
{
    TemporaryFolder out;
    const std::string second = out / "second.png", third = out / "third.png", again = out / "again.png";
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 4 --frame-time 0.0166667 --screenshot 3:'" +
                  third + "' --screenshot 2:'" + second + "' --screenshot 3:'" + again + "'");
    EXPECT_EQ(0, result.status) << result.output;
    const size_t savedSecond = result.output.find("Saved frame 2 to '" + second + "'");
    EXPECT_NE(std::string::npos, savedSecond) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved frame 3 to '" + third + "'", savedSecond)) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved frame 3 to '" + again + "'", savedSecond)) << result.output;
    for (const std::string& path : {second, third, again})
    {
        SCOPED_TRACE(path);
        PNGImage image;
        ASSERT_TRUE(ReadPNG(path, &image));
        EXPECT_EQ(480, image.width);
        EXPECT_EQ(320, image.height);
        EXPECT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
        EXPECT_EQ(8, image.bitDepth);
        // The sample camera's clear colour, (0.15, 0.2, 0.3), in a corner, as
        // the 16-bit (RGB 565) drawing surface holds it.
        EXPECT_NEAR(41, image.rows[1][3], 2);
        EXPECT_NEAR(52, image.rows[1][4], 2);
        EXPECT_NEAR(74, image.rows[1][5], 2);
    }
}

// The window as composed: before the first level the launch image (a PNG
// beside Data) covers it; after, the landscape view shows turned into the
// portrait window, pixel for pixel the back buffer of that frame.
TEST(PlayerProcess, SavesTheWindowWithTheLaunchImageBeforeTheFirstLevelAndTheTurnedViewAfter)
{
    TemporaryFolder bundle, out;
    std::filesystem::copy(SampleBundle() + "/Data", bundle / "Data", std::filesystem::copy_options::recursive);
    {
        // Red above, blue below, a green corner top left.
        std::vector<uint8_t> rgb(320 * 480 * 3);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 320; ++x)
            {
                uint8_t* pixel = &rgb[size_t(y * 320 + x) * 3];
                pixel[0] = x >= 40 || y >= 40 ? (y < 240 ? 255 : 0) : 0;
                pixel[1] = x < 40 && y < 40 ? 255 : 0;
                pixel[2] = x >= 40 || y >= 40 ? (y < 240 ? 0 : 255) : 0;
            }
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        image.width = 320;
        image.height = 480;
        image.format = PNG_FORMAT_RGB;
        ASSERT_TRUE(png_image_write_to_file(&image, (bundle / "Default.png").c_str(), 0, rgb.data(), 0, nullptr));
    }
    const std::string launch = out / "launch.png", window = out / "window.png", back = out / "back.png";
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() +
                                           "' --frames 3 --frame-time 0.02 --screenshot 0:'" + launch +
                                           "' --window-screenshot 3:'" + window + "' --screenshot 3:'" + back + "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved window of frame 0 to '" + launch + "'")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved window of frame 3 to '" + window + "'")) << result.output;

    PNGImage shown;
    ASSERT_TRUE(ReadPNG(launch, &shown));
    ASSERT_EQ(320, shown.width);
    ASSERT_EQ(480, shown.height);
    auto pixel = [](const PNGImage& image, int x, int y) {
        const uint8_t* p = &image.rows[size_t(y)][size_t(x) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ((std::vector<int>{0, 255, 0}), pixel(shown, 5, 5));
    EXPECT_EQ((std::vector<int>{255, 0, 0}), pixel(shown, 300, 100));
    EXPECT_EQ((std::vector<int>{0, 0, 255}), pixel(shown, 160, 400));

    PNGImage turned, drawn;
    ASSERT_TRUE(ReadPNG(window, &turned));
    ASSERT_TRUE(ReadPNG(back, &drawn));
    ASSERT_EQ(320, turned.width);
    ASSERT_EQ(480, turned.height);
    ASSERT_EQ(480, drawn.width);
    ASSERT_EQ(320, drawn.height);
    // The sample plays in landscape left: the view's top edge is the
    // window's right edge.
    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 320; ++x)
            differing += pixel(turned, x, y) != pixel(drawn, y, 319 - x);
    EXPECT_EQ(0, differing);
}

// --frame-times writes its heading and then a line per frame as it ends:
// the frame, its wall and main-thread processor time, and the main
// thread's and the process's processor time so far, which only grow.
TEST(PlayerProcess, WritesEachFramesTimesToTheFrameTimesFile)
{
    TemporaryFolder out;
    const std::string path = out / "times.txt";
    const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() +
                                           "' --frames 4 --frame-time 0.02 --frame-times '" + path + "'");
    EXPECT_EQ(0, result.status) << result.output;
    std::ifstream file(path);
    std::string heading;
    std::getline(file, heading);
    EXPECT_EQ("frame wall_ms main_cpu_ms main_cpu_total_ms process_cpu_total_ms", heading);
    int frames = 0;
    double lastMainTotal = 0, lastProcessTotal = 0;
    int frame = 0;
    double wall = 0, mainCpu = 0, mainTotal = 0, processTotal = 0;
    while (file >> frame >> wall >> mainCpu >> mainTotal >> processTotal)
    {
        ++frames;
        SCOPED_TRACE(frame);
        EXPECT_EQ(frames, frame);
        EXPECT_GE(wall, 0.0);
        EXPECT_GE(mainCpu, 0.0);
        EXPECT_GE(mainTotal, lastMainTotal + mainCpu - 0.01);
        // The main thread is one of the process's threads.
        EXPECT_GE(processTotal + 0.01, mainTotal);
        EXPECT_GE(processTotal, lastProcessTotal);
        lastMainTotal = mainTotal;
        lastProcessTotal = processTotal;
    }
    EXPECT_TRUE(file.eof()) << "a line that is not five figures";
    EXPECT_EQ(4, frames);
}

TEST(PlayerProcess, WithGles1TheWholePlayerRunsOnTheOpenGLES11Device)
{
    TemporaryFolder out;
    const std::string path = out / "f.png";
    const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() +
                                           "' --frames 30 --gles1 --frame-time 0.0166667 --screenshot 10:'" + path + "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Creating OpenGLES1.x graphics device")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Version:  OpenGL ES-CM 1.1")) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("OpenGLES2.0")) << result.output;
    PNGImage image;
    ASSERT_TRUE(ReadPNG(path, &image));
    EXPECT_EQ(480, image.width);
    EXPECT_EQ(320, image.height);
}

TEST(PlayerProcess, ReadsTheScriptedInputFileItIsGiven)
{
    TemporaryFolder folder;
    const std::string path = folder / "input.txt";
    std::ofstream(path) << "frame 0\ntouch 1 began 10 20\nframe 1\nkey down nosuchkey\nframe 2\ntouch 1 ended\n";
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic + " --input '" + path + "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find(path + ":4: unknown key name 'nosuchkey'")) << result.output;

    // A named input or device that is not there is a bad command line.
    for (const char* option : {"--input", "--microphone", "--device"})
    {
        SCOPED_TRACE(option);
        const std::string none = folder / "none.txt";
        const ProcessResult missing = RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic +
                                                " " + option + " '" + none + "'");
        EXPECT_EQ(2, missing.status) << missing.output;
        EXPECT_EQ(0u, missing.output.find(std::string("orrex-player: option '") + option + "' names a missing file '" +
                                          none + "'\n"))
            << missing.output;
        EXPECT_EQ(std::string::npos, missing.output.find("-> registered mono modules")) << missing.output;
    }
}

// Each frame's lines run once, the start-up's first two frames too.
TEST(PlayerProcess, EveryFramesScriptedLinesRunOnce)
{
    TemporaryFolder folder;
    const std::string path = folder / "calls.txt";
    std::ofstream(path) << "frame 0\ncall iPhone::get_generation\nframe 1\ncall iPhone::get_generation\n"
                           "frame 5\ncall iPhone::get_generation\n";
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic + " --input '" + path + "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_EQ(3u, CountOf(result.output, "call iPhone::get_generation -> ")) << result.output;
}

TEST(PlayerProcess, BadCommandLinesAreRefusedWithTheUsageBeforeTheEngineStarts)
{
    struct Case
    {
        const char* arguments;
        const char* problem;
    };
    const Case cases[] = {
        {"--frames -1", "orrex-player: option '--frames' has a bad value '-1'\n"},
        {"--frames abc", "orrex-player: option '--frames' has a bad value 'abc'\n"},
        {"--bogus --frames 5", "orrex-player: unknown option '--bogus'\n"},
        {"--frames 5 --screenshot nope", "orrex-player: option '--screenshot' has a bad value 'nope'\n"},
        {"--frames 5 --screenshot 9:shot.png",
         "orrex-player: the screenshot of frame 9 would never be taken: the player quits after frame 5\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + c.arguments);
        EXPECT_EQ(2, result.status) << result.output;
        EXPECT_EQ(0u, result.output.find(c.problem)) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("usage: orrex-player")) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("-> registered mono modules")) << result.output;
    }

    const ProcessResult help = RunPlayer("--help");
    EXPECT_EQ(0, help.status) << help.output;
    EXPECT_EQ(0u, help.output.find("usage: orrex-player")) << help.output;
    EXPECT_EQ(std::string::npos, help.output.find("-> registered mono modules")) << help.output;
}

// An output the command line asked for that cannot be written is named with
// its reason; the run plays all its frames and ends with status 1.
TEST(PlayerProcess, ARequestedOutputThatCannotBeWrittenEndsTheRunWithStatusOne)
{
    struct Case
    {
        const char* options;
        const char* line;
    };
    const Case cases[] = {
        {"--audio-out /dev/full", "Could not write the mix to '/dev/full': No space left on device\n"},
        {"--audio-out /nonexistent-folder/mix.wav",
         "Could not write the mix to '/nonexistent-folder/mix.wav': No such file or directory\n"},
        {"--screenshot 2:/dev/full", "Failed to write the back buffer to '/dev/full': No space left on device\n"},
        {"--frame-times /dev/full", "Could not write the frame times to '/dev/full': No space left on device\n"},
        {"--frame-times /nonexistent-folder/times.txt",
         "Could not write the frame times to '/nonexistent-folder/times.txt': No such file or directory\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        const ProcessResult result =
            RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 5 --frame-time 0.02 " + c.options);
        EXPECT_EQ(1, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find(c.line)) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("SampleMover quit: x=")) << "the run is not cut short\n"
                                                                                << result.output;
    }
}

// A screenshot named relative to the working folder lands there, not in the
// bundle's data folder.
TEST(PlayerProcess, ARelativeScreenshotPathIsTheWorkingFoldersOwn)
{
    TemporaryFolder folder;
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 2 --frame-time 0.02 --screenshot 2:shot.png",
                  "cd '" + folder.Path() + "' &&");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved frame 2 to '" + folder / "shot.png" + "'")) << result.output;
    PNGImage image;
    EXPECT_TRUE(ReadPNG(folder / "shot.png", &image));
    EXPECT_FALSE(std::filesystem::exists(SampleBundle() + "/Data/shot.png"));
}

// Killed while it plays, a run leaves the mix file of the run before it as
// it was: the new mix only replaces it once it is complete.
TEST(PlayerProcess, ARunKilledWhileItWritesTheMixKeepsThePreviousFile)
{
    TemporaryFolder folder;
    const std::string mix = folder / "mix.wav";
    const ProcessResult first =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 20 --frame-time 0.02 --audio-out '" + mix + "'");
    ASSERT_EQ(0, first.status) << first.output;
    std::string before;
    {
        std::ifstream in(mix, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(before.size(), 44u);
    // Real time: the run is still mixing when it is killed.
    const ProcessResult killed = RunPlayer(std::string("--bundle '") + SampleBundle() + "' --audio-out '" + mix + "'",
                                           "exec timeout -s KILL 4 env");
    // timeout sends the kill to its whole group, itself included: no exit status.
    EXPECT_EQ(-1, killed.status) << "killed by timeout\n" << killed.output;
    std::string after;
    {
        std::ifstream in(mix, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(before, after);
}

TEST(PlayerProcess, AnInputPathThatIsAFolderIsReportedAndThePlayerRuns)
{
    TemporaryFolder folder;
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic + " --input '" + folder.Path() + "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find(folder.Path() + " could not be read: Is a directory"))
        << result.output;
}

TEST(PlayerProcess, EachStartupFailurePrintsItsLineAndExitsWithStatusOne)
{
    // The graphics device: no context on a display that does not exist.
    const ProcessResult device = RunPlayer("--bundle '" + SampleBundle() + "' --window " + kDeterministic, "DISPLAY=:98");
    EXPECT_EQ(1, device.status) << device.output;
    EXPECT_NE(std::string::npos, device.output.find("\n   gfx device intialization failed\n")) << device.output;
    EXPECT_EQ(std::string::npos, device.output.find("Creating OpenGLES2.0 graphics device")) << device.output;

    // The engine's graphics: a global manager of the wrong class in slot 7.
    const ProcessResult graphics = RunOnMainData("{\"class\": \"PlayerSettings\", \"localID\": 1},"
                                                 "{\"class\": \"InputManager\", \"localID\": 2},"
                                                 "{\"class\": \"RenderManager\", \"localID\": 7},"
                                                 "{\"class\": \"TagManager\", \"localID\": 8},"
                                                 "{\"class\": \"BuildSettings\", \"localID\": 12},"
                                                 "{\"class\": \"QualitySettings\", \"localID\": 14}");
    EXPECT_EQ(1, graphics.status) << graphics.output;
    EXPECT_NE(std::string::npos, graphics.output.find("Could not load global game manager #7\n\n   gfx intialization "
                                                      "failed\n"))
        << graphics.output;
}

TEST(PlayerProcess, WithoutAccelerometerSamplesRegistrationIsForcedOnRepaints91And181)
{
    for (const std::pair<int, size_t>& c : {std::make_pair(90, size_t(0)), std::make_pair(91, size_t(1)),
                                           std::make_pair(180, size_t(1)), std::make_pair(181, size_t(2))})
    {
        SCOPED_TRACE(c.first);
        const ProcessResult result = RunPlayer("--bundle '" + SampleBundle() + "' --frame-time 0.02 --frames " +
                                               std::to_string(c.first));
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_EQ(c.second, CountOf(result.output, "-> force accelerometer registration\n")) << result.output;
    }
}

TEST(PlayerProcess, ARetinaPhoneInTheSamplesLandscapeSavesA960By640Frame)
{
    TemporaryFolder folder;
    std::ofstream(folder / "phone.json") << R"({"screenWidth": 320, "screenHeight": 480, "screenScale": 2})";
    const std::string shot = folder / "f.png";
    const ProcessResult result = RunPlayer("--bundle '" + SampleBundle() + "' --device '" + folder.Path() +
                                           "/phone.json' --frame-time 0.02 --frames 200 --screenshot 30:'" + shot +
                                           "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved frame 30 to '" + shot + "'")) << result.output;
    PNGImage image;
    ASSERT_TRUE(ReadPNG(shot, &image));
    EXPECT_EQ(960, image.width);
    EXPECT_EQ(640, image.height);
    EXPECT_EQ(2u, CountOf(result.output, "-> force accelerometer registration\n")) << result.output;

    std::ofstream(folder / "broken.json") << R"({"screenScale": "big"})";
    const ProcessResult broken = RunPlayer("--bundle '" + SampleBundle() + "' --device '" + folder.Path() +
                                           "/broken.json' " + kDeterministic);
    EXPECT_EQ(0, broken.status) << broken.output;
    EXPECT_NE(std::string::npos,
              broken.output.find("\"screenScale\" must be a number above 0 and at most 8; the default phone is used"))
        << broken.output;
}

TEST(PlayerProcess, LifeCycleEventsFromTheInputFilePrintTheirLinesAndTerminationEndsTheRun)
{
    TemporaryFolder folder;
    std::ofstream(folder / "app.txt") << "frame 3\napp resign\nframe 4\napp background\nframe 6\napp foreground\n"
                                         "frame 7\napp active\nframe 9\napp memory-warning\nframe 12\napp terminate\n";
    const std::string shot = folder / "late.png";
    // The input file's path is the working directory's, not the bundle's.
    const ProcessResult result = RunPlayer("--bundle '" + SampleBundle() +
                                               "' --frame-time 0.02 --frames 200 --input app.txt --screenshot 13:late.png",
                                           "cd '" + folder.Path() + "' &&");
    EXPECT_EQ(0, result.status) << result.output;
    const char* const lines[] = {"-> applicationWillResignActive()\n",  "-> applicationDidEnterBackground()\n",
                                 "-> applicationWillEnterForeground()\n", "-> applicationDidBecomeActive()\n",
                                 "WARNING -> applicationDidReceiveMemoryWarning()\n", "-> applicationWillTerminate()\n"};
    size_t at = 0;
    for (const char* line : lines)
    {
        const size_t found = result.output.find(line, at);
        ASSERT_NE(std::string::npos, found) << line << "\n" << result.output;
        at = found + 1;
    }
    EXPECT_FALSE(std::filesystem::exists(shot)) << "no frame after the termination";
    EXPECT_EQ(std::string::npos, result.output.find("Saved frame")) << result.output;
}

// A bundle of the sample's files (linked) whose mainData has its
// TimeManager's fixed timestep replaced: the 12 bytes of 0.02, 0.3333333
// and 1 are its three settings and nothing else in the file.
std::string ReadSampleFile(const std::string& name)
{
    std::ifstream in(SampleBundle() + "/Data/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bundle's Data folder links every file of the sample's but the one named.
void LinkSampleDataBut(const TemporaryFolder& bundle, const std::string& except)
{
    std::filesystem::create_directories(bundle / "Data");
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(SampleBundle() + "/Data"))
    {
        if (entry.path().filename() != except)
            std::filesystem::create_symlink(entry.path(), bundle / ("Data/" + entry.path().filename().string()));
    }
}

void MakeSampleWithFixedTimestep(const TemporaryFolder& bundle, float fixed)
{
    LinkSampleDataBut(bundle, "mainData");
    std::string data = ReadSampleFile("mainData");
    const float settings[3] = {0.02f, 0.3333333f, 1.0f};
    const std::string pattern(reinterpret_cast<const char*>(settings), sizeof settings);
    const size_t at = data.find(pattern);
    ASSERT_NE(std::string::npos, at);
    ASSERT_EQ(std::string::npos, data.find(pattern, at + 1));
    std::memcpy(&data[at], &fixed, sizeof fixed);
    std::ofstream(bundle / "Data/mainData", std::ios::binary) << data;
}

TEST(PlayerProcess, AFixedTimestepTheLoopCannotRunOnIsTheDefaultWithOneWarningAndTheFramesPlay)
{
    const std::pair<const char*, float> cases[] = {
        {"zero", 0.0f}, {"NaN", std::numeric_limits<float>::quiet_NaN()}, {"1e-30", 1e-30f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        TemporaryFolder bundle;
        MakeSampleWithFixedTimestep(bundle, c.second);
        ASSERT_FALSE(HasFatalFailure());
        const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("SampleMover quit: x=")) << result.output;
        EXPECT_EQ(1u, CountOf(result.output, "the default 0.02 is used")) << result.output;
    }
}

// Where an object of the sample's mainData lies (from the data tool's dump):
// its start in the file, its size, and the offset of its table entry.
struct SampleObject
{
    size_t start = 0;
    size_t size = 0;
    size_t entry = 0;
};

SampleObject FindSampleObject(const std::string& data, int localID)
{
    SampleObject found;
    const std::string command = std::string("'") + TestPath(ORREX_DATA_TOOL_PATH) + "' dump '" + SampleBundle() + "/Data/mainData'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    size_t read;
    while (pipe != nullptr && (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, read);
    if (pipe != nullptr)
        pclose(pipe);
    const nlohmann::json dump = nlohmann::json::parse(text, nullptr, false);
    if (dump.is_discarded())
        return found;
    const size_t dataOffset = dump["header"]["dataOffset"].get<size_t>();
    for (const nlohmann::json& object : dump["objects"])
    {
        if (object["localID"].get<int>() != localID)
            continue;
        found.start = dataOffset + object["byteStart"].get<size_t>();
        found.size = object["byteSize"].get<size_t>();
        // A little-endian table entry: local ID, start, size.
        const uint32_t entry[3] = {uint32_t(localID), object["byteStart"].get<uint32_t>(), uint32_t(found.size)};
        found.entry = data.find(std::string(reinterpret_cast<const char*>(entry), sizeof entry), 20);
    }
    return found;
}

void WriteInt32(std::string& data, size_t at, int32_t value)
{
    std::memcpy(&data[at], &value, sizeof value);
}

int32_t ReadInt32(const std::string& data, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, &data[at], sizeof value);
    return value;
}

// A script asset whose class its assembly lacks ("SampleMover" made
// "XampleMover" in the stored class name) is named with the assembly's
// nearest classes, read from its type table without resolving a type: the
// sample's game assembly has types that need the native kit, which the
// sample bundle does not hold. The scene plays without the behaviour.
TEST(PlayerProcess, AScriptClassMissingFromItsAssemblyIsNamedAndTheScenePlaysWithoutIt)
{
    std::string mainData = ReadSampleFile("mainData");
    const std::string stored = std::string("\x0b\0\0\0SampleMover", 15);
    const size_t name = mainData.find(stored);
    ASSERT_NE(std::string::npos, name);
    const size_t className = mainData.find(stored, name + stored.size());
    ASSERT_NE(std::string::npos, className) << "m_Name, then m_ClassName";
    mainData[className + 4] = 'X';
    TemporaryFolder bundle;
    LinkSampleDataBut(bundle, "mainData");
    std::ofstream(bundle / "Data/mainData", std::ios::binary) << mainData;
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("The class 'XampleMover' is not in the assembly 'OrrexGame.dll'; the "
                                                    "nearest class names there are 'SampleMover' and "))
        << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("SampleMover start")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("SampleBobber top")) << result.output;
}

// Levels whose links disagree, each a changed word of the sample's mainData
// (or a level in place of its shared assets), play or stop with a logged
// refusal; the sanitized player finds nothing freed reached later.
TEST(PlayerProcess, DamagedLevelsAreRefusedOrRepairedWithALineAndNeverCrash)
{
    const std::string sample = ReadSampleFile("mainData");
    // "Player" (102) and its transform (103), a child of the world's (101);
    // 107 and 109 are two more transforms of the same size.
    const SampleObject player = FindSampleObject(sample, 103);
    const SampleObject other = FindSampleObject(sample, 107);
    const SampleObject moved = FindSampleObject(sample, 109);
    ASSERT_GT(player.size, 8u);
    ASSERT_EQ(102, ReadInt32(sample, player.start + 4)) << "m_GameObject's local ID";
    ASSERT_EQ(101, ReadInt32(sample, player.start + player.size - 4)) << "m_Father's local ID";
    ASSERT_NE(std::string::npos, moved.entry);
    ASSERT_EQ(other.size, moved.size);

    struct Case
    {
        const char* name;
        std::string mainData;
        bool levelAsSharedAssets;
        int status;
        std::string line;
        bool folderAsSharedAssets = false;
        // The shared assets replaced by a built file of these objects.
        std::string sharedAssetsObjects = std::string();
    };
    std::vector<Case> cases;
    // Mended links play on, and the run ends with status 1 naming the file.
    std::string missingGameObject = sample;
    WriteInt32(missingGameObject, player.start + 4, 999);
    cases.push_back({"a transform's game object is missing", missingGameObject, false, 1,
                     "Component (Transform) has a broken GameObject reference. Fixing!"});
    std::string otherFather = sample;
    WriteInt32(otherFather, player.start + player.size - 4, 105);
    cases.push_back({"a transform names a father that does not list it", otherFather, false, 1,
                     "CheckConsistency: Transform child has another parent"});
    // "Player"'s component list: a count, then (class ID, file ID, local ID)
    // entries, its transform's first. A flipped bit of the class ID hid the
    // transform from lookups by class, and destroying the hierarchy freed it
    // while its father still listed it.
    const SampleObject playerObject = FindSampleObject(sample, 102);
    ASSERT_EQ(4, ReadInt32(sample, playerObject.start + 4)) << "the transform's class ID";
    ASSERT_EQ(103, ReadInt32(sample, playerObject.start + 12)) << "the transform's local ID";
    std::string classFlipped = sample;
    classFlipped[playerObject.start + 7] = char(classFlipped[playerObject.start + 7] ^ 0x02);
    cases.push_back({"a component stored under another class", classFlipped, false, 1,
                     "Component (Transform) is stored with the class ID 33554436. Fixing!"});
    // The entry names another game object's transform: refused, and the
    // player's own transform, left unlisted, was freed as an unused asset
    // while its hierarchy still linked it.
    std::string otherTransform = sample;
    WriteInt32(otherTransform, playerObject.start + 12, 107);
    cases.push_back({"a game object lists another's transform", otherTransform, false, 1,
                     "GameObject does not reference component Transform. Fixing."});
    std::string sharedBytes = sample;
    WriteInt32(sharedBytes, moved.entry + 4, ReadInt32(sample, other.entry + 4));
    cases.push_back({"an object's bytes are another's", sharedBytes, false, 1,
                     "Objects of local IDs 109 and 107 share bytes from byte " + std::to_string(other.start) + " on."});
    // Refused, and the run plays on without it to status 1.
    cases.push_back({"a level in place of the shared assets", sample, true, 1,
                     "The shared assets file 'sharedassets0.assets' is a level (local ID 1 is a PlayerSettings); it is "
                     "not loaded."});
    cases.push_back({"a folder in place of the shared assets", sample, false, 1, "", true});
    // A level's objects (game objects and their components) in place of the
    // shared assets, at the local IDs mainData's references name: they would
    // come in as assets, and be deleted at quit while the scene still listed
    // their renderers. Each reference finds the wrong class, and the file is
    // named.
    cases.push_back({"a level's scene in place of the shared assets", sample, false, 1,
                     "The file 'sharedassets0.assets' is damaged: links of its objects disagree, and were mended as "
                     "they loaded.",
                     false,
                     "{\"class\": \"GameObject\", \"localID\": 1, \"fields\": {\"m_Name\": \"A\", \"m_Component\": "
                     "[{\"first\": 4, \"second\": {\"localID\": 2}}]}},"
                     "{\"class\": \"Transform\", \"localID\": 2, \"fields\": {\"m_GameObject\": {\"localID\": 1}}},"
                     "{\"class\": \"GameObject\", \"localID\": 3, \"fields\": {\"m_Name\": \"B\", \"m_Component\": "
                     "[{\"first\": 4, \"second\": {\"localID\": 4}}]}},"
                     "{\"class\": \"Transform\", \"localID\": 4, \"fields\": {\"m_GameObject\": {\"localID\": 3}}},"
                     "{\"class\": \"GameObject\", \"localID\": 5, \"fields\": {\"m_Name\": \"C\"}}"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder bundle;
        if (c.folderAsSharedAssets)
        {
            LinkSampleDataBut(bundle, "sharedassets0.assets");
            std::filesystem::create_directory(bundle / "Data/sharedassets0.assets");
        }
        else if (!c.sharedAssetsObjects.empty())
        {
            LinkSampleDataBut(bundle, "sharedassets0.assets");
            TemporaryFolder built;
            ASSERT_TRUE(BuildDescription("{\"files\": [{\"name\": \"sharedassets0.assets\", \"objects\": [" +
                                             c.sharedAssetsObjects + "]}]}",
                                         built.Path()));
            std::filesystem::copy_file(built / "sharedassets0.assets", bundle / "Data/sharedassets0.assets");
        }
        else if (c.levelAsSharedAssets)
        {
            LinkSampleDataBut(bundle, "sharedassets0.assets");
            std::ofstream(bundle / "Data/sharedassets0.assets", std::ios::binary) << c.mainData;
        }
        else
        {
            LinkSampleDataBut(bundle, "mainData");
            std::ofstream(bundle / "Data/mainData", std::ios::binary) << c.mainData;
        }
        const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
        EXPECT_EQ(c.status, result.status) << result.output;
        const std::string line = c.folderAsSharedAssets ? "The file '" + bundle.Path() +
                                                              "/Data/sharedassets0.assets' is a folder, not a file; it "
                                                              "is not loaded.\n"
                                                        : c.line;
        EXPECT_NE(std::string::npos, result.output.find(line)) << result.output;
        // Mended or refused, the scene plays on; only shared bytes stop it.
        if (c.line.find("share bytes") == std::string::npos)
        {
            EXPECT_NE(std::string::npos, result.output.find("SampleMover quit: x=")) << result.output;
        }
        if (c.status == 1 && !c.levelAsSharedAssets && !c.folderAsSharedAssets && c.sharedAssetsObjects.empty() &&
            c.line.find("share bytes") == std::string::npos)
        {
            EXPECT_NE(std::string::npos, result.output.find("The file 'mainData' is damaged: links of its objects "
                                                            "disagree, and were mended as they loaded."))
                << result.output;
        }
        EXPECT_EQ(std::string::npos, result.output.find("ERROR: AddressSanitizer")) << result.output;
    }
}

// SIGTERM 2 s into a run of a million frames ends it within 5 s, also when
// every frame's fixed loop runs its most steps.
TEST(PlayerProcess, SIGTERMEndsALongRunWithinAFewSeconds)
{
    TemporaryFolder smallest;
    MakeSampleWithFixedTimestep(smallest, 0.0001f);
    ASSERT_FALSE(HasFatalFailure());
    const std::pair<const char*, std::string> cases[] = {{"the sample", SampleBundle()},
                                                         {"steps of 0.0001", smallest.Path()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        TemporaryFolder data;
        const std::string player = TestPath(ORREX_PLAYER_PATH);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execl(player.c_str(), player.c_str(), "--bundle", c.second.c_str(), "--frames", "1000000",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(2000 * 1000);
        ASSERT_EQ(0, kill(pid, SIGTERM));
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0; waited < 5000 && ended == 0; waited += 20)
        {
            ended = waitpid(pid, &status, WNOHANG);
            if (ended == 0)
                usleep(20 * 1000);
        }
        if (ended == 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_EQ(pid, ended) << "still running 5 s after SIGTERM";
        EXPECT_TRUE(WIFEXITED(status));
    }
}

// Ctrl-C (SIGINT) quits as SIGTERM does: the scripts' quit runs, the
// preferences kept in memory are written, and the status is the same. The
// managed runtime takes SIGINT as it starts; before, the player ran on.
TEST(PlayerProcess, SIGINTEndsThePlayerAsSIGTERMDoesWithThePendingSaveWritten)
{
    int statuses[2] = {-1, -1};
    const std::pair<const char*, int> cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(cases[i].first);
        TemporaryFolder data;
        const std::string player = TestPath(ORREX_PLAYER_PATH);
        const std::string log = data / "log.txt";
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            // A shell starts a background job with SIGINT ignored; a
            // terminal's foreground player has it as the default.
            std::signal(SIGINT, SIG_DFL);
            setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
            freopen(log.c_str(), "w", stdout);
            dup2(fileno(stdout), fileno(stderr));
            execl(player.c_str(), player.c_str(), "--bundle", SampleBundle().c_str(), "--frames", "1000000",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(2000 * 1000);
        ASSERT_EQ(0, kill(pid, cases[i].second));
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0; waited < 5000 && ended == 0; waited += 20)
        {
            ended = waitpid(pid, &status, WNOHANG);
            if (ended == 0)
                usleep(20 * 1000);
        }
        if (ended == 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_EQ(pid, ended) << "still running 5 s after the signal";
        ASSERT_TRUE(WIFEXITED(status));
        statuses[i] = WEXITSTATUS(status);
        std::ifstream in(log);
        const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(std::string::npos, output.find("-> applicationWillTerminate()")) << output;
        EXPECT_NE(std::string::npos, output.find("SampleMover quit: x=")) << output;
        // The sample's preferences are written only as it quits.
        EXPECT_TRUE(std::filesystem::exists(data / "orrex/Applications/com.orrex.orrex-sample/Library/Preferences/"
                                                   "com.orrex.orrex-sample.prefs"));
    }
    EXPECT_EQ(0, statuses[0]);
    EXPECT_EQ(statuses[0], statuses[1]);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime this test runs with. A sanitized player must load it
// before any preloaded library.
std::string SanitizerRuntimePath()
{
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const size_t slash = name.rfind('/');
            const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
            if (base.rfind("libasan.so", 0) == 0 || base.rfind("libtsan.so", 0) == 0)
            {
                *static_cast<std::string*>(data) = name;
                return 1;
            }
            return 0;
        },
        &found);
    return found;
}
#endif

TEST(PlayerProcess, APluginThreadsMessagesReachTheSceneAndTheMissesArePrinted)
{
    std::string preload = TestPath(ORREX_PLUGIN_LIBRARY_PATH);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string runtime = SanitizerRuntimePath();
    ASSERT_FALSE(runtime.empty()) << "the sanitizer runtime is not a loaded library";
    preload = runtime + ":" + preload;
#endif
    const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 60",
                                           "LD_PRELOAD='" + preload + "'");
    EXPECT_EQ(0, result.status) << result.output;
    const size_t missing = result.output.find("SendMessage: object Nope not found!\n");
    const size_t unheard = result.output.find("SendMessage: object World does not have receiver for function OnPing!\n");
    ASSERT_NE(std::string::npos, missing) << result.output;
    ASSERT_NE(std::string::npos, unheard) << result.output;
    EXPECT_LT(missing, unheard);
}
} // namespace

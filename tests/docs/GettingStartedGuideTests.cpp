// docs/getting-started.md followed literally: every ```sh block of the guide,
// in order, is one script run by bash in an empty folder, with ORREX naming
// a clone whose build folder is this build. The bundle it makes must play:
// frame 60 shows more than the clear colour, and the log holds the script's
// ray and button lines.
#include "PNGFile.h"
#include "Support/TestPaths.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>

namespace
{
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines inside each ```sh fence, fences left out.
std::string ShellBlocks(const std::string& guide)
{
    std::istringstream lines(guide);
    std::string script;
    bool inside = false;
    for (std::string line; std::getline(lines, line);)
    {
        if (!inside && line == "```sh")
            inside = true;
        else if (inside && line == "```")
            inside = false;
        else if (inside)
            script += line + "\n";
    }
    return script;
}
} // namespace

TEST(GettingStartedGuide, ItsCommandsMakeABundleThatPlaysTheScene)
{
    const std::string script = ShellBlocks(ReadText(TestPath(ORREX_GUIDE)));
    ASSERT_NE(script.find("orrex-data\" build"), std::string::npos) << script;
    ASSERT_NE(script.find("orrex-player\""), std::string::npos) << script;

    TemporaryFolder folder;
    namespace fs = std::filesystem;
    fs::create_directories(folder / "clone");
    fs::create_directory_symlink(TestPath(ORREX_BUILD_ROOT), folder / "clone/build");
    fs::create_directories(folder / "work");
    fs::create_directories(folder / "home");
    std::ofstream(folder / "guide.sh") << script;

    const std::string command = "cd '" + (folder / "work") + "' && ORREX='" + (folder / "clone") + "' HOME='" +
                                (folder / "home") + "' XDG_DATA_HOME='" + (folder / "home") +
                                "' bash -euo pipefail '" + (folder / "guide.sh") + "' > '" + (folder / "out.txt") +
                                "' 2>&1 </dev/null";
    const int raw = std::system(command.c_str());
    const std::string output = ReadText(folder / "out.txt");
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << output;

    const std::string log = ReadText(folder / "work/boxdrop/play.log");
    EXPECT_NE(log.find("BoxDrop: 9 boxes dropped\n"), std::string::npos) << log;
    EXPECT_NE(log.find("BoxDrop: the ray hits Box"), std::string::npos) << log;
    EXPECT_NE(log.find("BoxDrop: the button dropped box 10\n"), std::string::npos) << log;
    // The guide's own grep shows the reader those lines.
    EXPECT_NE(output.find("BoxDrop: the button dropped box 10\n"), std::string::npos) << output;

    PNGImage image;
    ASSERT_TRUE(ReadPNG(folder / "work/boxdrop/shots/frame60.png", &image)) << log;
    ASSERT_GT(image.width, 0);
    const int channels = int(image.rows[0].size()) / image.width;
    ASSERT_GE(channels, 3);
    // The clear colour fills the bottom corner; the ground, the boxes and the
    // GUI cover much of the rest in colours of their own.
    const std::vector<uint8_t>& bottom = image.rows.back();
    const auto clear = std::make_tuple(bottom[0], bottom[1], bottom[2]);
    std::set<std::tuple<uint8_t, uint8_t, uint8_t>> colours;
    size_t uncleared = 0;
    for (const std::vector<uint8_t>& row : image.rows)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const auto pixel = std::make_tuple(row[x * channels], row[x * channels + 1], row[x * channels + 2]);
            colours.insert(pixel);
            uncleared += pixel != clear ? 1 : 0;
        }
    }
    EXPECT_GT(colours.size(), 50u);
    EXPECT_GT(uncleared, size_t(image.width) * image.height / 4);
}

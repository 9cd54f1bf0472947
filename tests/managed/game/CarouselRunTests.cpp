// The player over the CarouselChecks bundle: Next pressed by a scripted
// touch steps the carousel and, with its screenshot switch on, saves a
// four-times shot 1.5 s later; a drag turns the sound off, which shows in
// the frame at once and reaches the progress file.
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace
{
// The player with its application folders under sandbox, kept between runs.
PlayerRun RunPlayerIn(const std::string& sandbox, const std::string& arguments)
{
    return RunPlayerInFolder(TestPath(ORREX_PLAYER_PATH), sandbox, arguments);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The payload of the record tagged tag, as hex bytes; records are 0x7E, the
// tag (a 7-bit varint length and its bytes), an int32 little-endian length
// and the payload.
std::string Payload(const std::string& file, const std::string& wanted)
{
    size_t at = 0;
    while (at < file.size() && uint8_t(file[at]) == 0x7E)
    {
        ++at;
        size_t tagLength = 0;
        for (int shift = 0; at < file.size(); shift += 7)
        {
            const uint8_t b = uint8_t(file[at++]);
            tagLength |= size_t(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                break;
        }
        const std::string tag = file.substr(at, tagLength);
        at += tagLength;
        if (at + 4 > file.size())
            break;
        const uint32_t length = uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
                                uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
        at += 4;
        if (tag == wanted)
        {
            std::string text;
            char digits[4];
            for (size_t i = 0; i < length && at + i < file.size(); ++i)
            {
                std::snprintf(digits, sizeof(digits), text.empty() ? "%02X" : " %02X", uint8_t(file[at + i]));
                text += digits;
            }
            return text;
        }
        at += length;
    }
    return "(no record " + wanted + ")";
}

} // namespace

TEST(CarouselRun, NextStepsAndShootsAndADragTurnsTheSoundOff)
{
    TemporaryFolder sandbox;
    const std::string before = sandbox / "before.png";
    const std::string after = sandbox / "after.png";
    const PlayerRun run = RunPlayerIn(sandbox.Path(), std::string("--bundle '") + TestPath(ORREX_GAME_CHECKS_DIR) +
                                                    "/CarouselChecks' --frame-time 0.05 --input '" +
                                                    TestPath(ORREX_CAROUSEL_INPUT) + "' --frames 220 --screenshot 95:'" +
                                                    before + "' --screenshot 200:'" + after + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("CarouselPageProbe: Page1 selected")) << run.output;

    PNGImage shot;
    ASSERT_TRUE(ReadPNG(sandbox / "orrex/Documents/carousel-1.png", &shot)) << run.output;
    EXPECT_EQ(320 * 4, shot.width);
    EXPECT_EQ(480 * 4, shot.height);

    // The switch's off colour (content/game/palette.json).
    PNGImage early, late;
    ASSERT_TRUE(ReadPNG(before, &early));
    ASSERT_TRUE(ReadPNG(after, &late));
    EXPECT_FALSE(HasFlatBlock(early, 231, 76, 60)) << "every shown switch is on";
    EXPECT_TRUE(HasFlatBlock(late, 231, 76, 60)) << "the sound switch shows off";

    EXPECT_EQ("09 00 7B", Payload(ReadFile(sandbox / "orrex/Documents/progress.sav"), "soundOn")) << run.output;
}

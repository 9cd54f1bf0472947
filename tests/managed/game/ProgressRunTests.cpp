// The player over the ProgressChecks bundle twice on one documents folder:
// the first run's save, read back by a reader of this test's own, and a
// second run that writes nothing.
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace
{
// The player with its application folders under sandbox, kept between runs.
PlayerRun RunPlayerIn(const std::string& sandbox, const std::string& arguments)
{
    return RunPlayerInFolder(TestPath(ORREX_PLAYER_PATH), sandbox, arguments);
}

// A missing file reads as an empty string, which the test takes as a sign that the first run saved
// nothing.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Hex(const std::string& bytes)
{
    std::string text;
    char digits[4];
    for (unsigned char b : bytes)
    {
        // The text is empty only before the first byte, so the separating space goes between bytes
        // and not in front: three bytes give "09 00 7B".
        std::snprintf(digits, sizeof(digits), text.empty() ? "%02X" : " %02X", b);
        text += digits;
    }
    return text;
}

// Records: 0x7E, the tag (a 7-bit varint length and its bytes), an int32
// little-endian length and that many payload bytes.
std::vector<std::pair<std::string, std::string>> Records(const std::string& file)
{
    std::vector<std::pair<std::string, std::string>> records;
    size_t at = 0;
    while (at < file.size())
    {
        EXPECT_EQ(0x7E, uint8_t(file[at])) << "record marker at " << at;
        // The expectation above only reports a wrong marker; this break stops the walk, since
        // nothing after it could be split reliably.
        if (uint8_t(file[at++]) != 0x7E)
            break;
        // Each byte gives seven bits, the lowest group first, and a set high bit means another
        // byte follows. A 12-letter tag such as "languageCode" takes the single byte 0x0C, while a
        // length of 128 would take 0x80 0x01.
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
        // substr stops at the end of the file, but the position still moves by the full stated
        // length. A last record cut short therefore leaves the position beyond the file's size,
        // and the check after the loop fails.
        records.emplace_back(tag, file.substr(at, length));
        at += length;
    }
    EXPECT_EQ(file.size(), at) << "the records fill the file";
    return records;
}
} // namespace

TEST(GameProgressRun, TheFirstRunSavesTheProgressAndTheSecondWritesNothing)
{
    // Both runs share this folder, so the second one finds what the first one saved.
    TemporaryFolder sandbox;
    const std::string arguments =
        "--bundle '" + std::string(TestPath(ORREX_GAME_CHECKS_DIR)) + "/ProgressChecks' --frames 120 --frame-time 0.05";
    const std::string file = sandbox / "orrex/Documents/progress.sav";

    const PlayerRun first = RunPlayerIn(sandbox.Path(), arguments);
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_EQ("", UnexpectedLogEntries(first.output)) << first.output;
    const std::string saved = ReadFile(file);
    ASSERT_FALSE(saved.empty()) << first.output;

    // The order matters as much as the names, because the records are compared with this list by
    // index.
    const char* const tags[] = {"firstRun", "counter1", "counter2", "soundOn",  "itemCount", "languageCode", "nextItemId",
                                "itemIds",  "option1",  "option2",  "flagArray", "option3",  "counter3",     "option4",
                                "option5",  "counter4", "counter5", "option6",  "option7"};
    const std::vector<std::pair<std::string, std::string>> records = Records(saved);
    // This has to stop the test on a mismatch, as a longer list would index past the end of tags.
    ASSERT_EQ(19u, records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(tags[i], records[i].first) << "record " << i;
    // Finds a record by its tag and gives its payload as hex. An absent tag gives "missing", so
    // the comparison fails with a clear text.
    auto payload = [&](const std::string& tag) {
        for (const auto& record : records)
        {
            if (record.first == tag)
                return Hex(record.second);
        }
        return std::string("missing");
    };
    EXPECT_EQ("09 00 7B", payload("soundOn")) << "the check turned the sound off";
    EXPECT_EQ("02 01 00 00 00 7B", payload("counter1"));
    EXPECT_EQ("51 09 03 00 00 00 01 01 01 7B", payload("flagArray"));
    EXPECT_EQ("52 02 02 00 00 00 00 7B", payload("itemIds"));

    // The file's identity is noted before the second run, to be compared with the one after it.
    struct stat before = {};
    ASSERT_EQ(0, stat(file.c_str(), &before));
    // The arguments are the same as before, so the files left in the sandbox are what sets the two
    // runs apart.
    const PlayerRun second = RunPlayerIn(sandbox.Path(), arguments);
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_EQ("", UnexpectedLogEntries(second.output)) << second.output;
    // Shows that the second run did get as far as loading. Otherwise an untouched file could just
    // mean that the store was never reached.
    EXPECT_NE(std::string::npos, second.output.find("ProgressStore: reading the saved values")) << second.output;
    EXPECT_EQ(std::string::npos, second.output.find("ProgressStore: saving")) << second.output;
    struct stat after = {};
    ASSERT_EQ(0, stat(file.c_str(), &after));
    // A save replaces the file by a rename, so the same inode means no write.
    EXPECT_EQ(before.st_ino, after.st_ino) << "the file was not replaced";
    // The inode would stay the same if the file were written in place, so the contents are
    // compared as well.
    EXPECT_EQ(Hex(saved), Hex(ReadFile(file))) << "the same bytes";
}

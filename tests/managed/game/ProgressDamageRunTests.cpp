// The game over saved progress beside damage: a progress file of changed
// values and the preferences of an earlier start, one of them damaged in
// each case; the player plays play-through-3.txt (a tap where the first-run
// title's button is, then quits) over it. What was intact must survive.
#include "Platform/uikit/PlayerPrefsFile.h"
#include "Runtime/Core/Utilities/Checksum.h"
#include "Support/TestPaths.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Pairs of a tag and its payload bytes, kept in file order. A map would lose that order, and the
// test compares it along with the contents.
typedef std::vector<std::pair<std::string, std::string>> RecordList;

// Both paths are relative to a sandbox folder, so each case gets its own pair of files.
const char* const kPrefsFile = "orrex/Library/Preferences/com.orrex.player.prefs";
const char* const kProgressFile = "orrex/Documents/progress.sav";

// Binary mode keeps every byte as stored. A file that cannot be opened reads as an empty string
// rather than as an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A stream does not create folders, so the parents are made first; existing ones are left alone.
// The temporary stream closes at the end of its statement, so the bytes are written out before a
// player is started over them.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Builds a string that may hold zero bytes, which a plain string literal would end at. Taking ints
// lets callers write values such as 0xFF without a narrowing error in the braces.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += char(value);
    return bytes;
}

// One record: the marker, the tag's length in a single byte, the tag, the payload's length as four
// bytes with the lowest first, then the payload. "firstRun" with 3 payload bytes gives 1 + 1 + 8 +
// 4 + 3 = 17 bytes.
std::string Record(const std::string& tag, const std::string& payload)
{
    std::string record = Bytes({0x7E, int(tag.size())}) + tag;
    const uint32_t length = uint32_t(payload.size());
    record += Bytes({int(length & 0xFF), int(length >> 8 & 0xFF), int(length >> 16 & 0xFF), int(length >> 24)});
    return record + payload;
}

// The 19 records in the order of a save, most of them changed from the new
// game's defaults (option6 and option7 are saved but never loaded).
RecordList ChangedProgress()
{
    // Keep firstRun at the front: the case that damages the progress counts its byte offset from
    // the start of the file and relies on this tag's length of 8.
    return {
        {"firstRun", Bytes({0x09, 0x00, 0x7B})},
        {"counter1", Bytes({0x02, 0x04, 0x00, 0x00, 0x00, 0x7B})},
        {"counter2", Bytes({0x02, 0x0C, 0x00, 0x00, 0x00, 0x7B})},
        {"soundOn", Bytes({0x09, 0x00, 0x7B})},
        {"itemCount", Bytes({0x02, 0x00, 0x00, 0x00, 0x00, 0x7B})},
        {"languageCode", Bytes({0x01, 0x02, 'E', 'N', 0x7B})},
        {"nextItemId", Bytes({0x02, 0x07, 0x00, 0x00, 0x00, 0x7B})},
        {"itemIds", Bytes({0x52, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x7B})},
        {"option1", Bytes({0x09, 0x00, 0x7B})},
        {"option2", Bytes({0x09, 0x01, 0x7B})},
        {"flagArray", Bytes({0x51, 0x09, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x7B})},
        {"option3", Bytes({0x09, 0x00, 0x7B})},
        {"counter3", Bytes({0x02, 0x02, 0x00, 0x00, 0x00, 0x7B})},
        {"option4", Bytes({0x09, 0x00, 0x7B})},
        {"option5", Bytes({0x09, 0x01, 0x7B})},
        {"counter4", Bytes({0x02, 0x05, 0x00, 0x00, 0x00, 0x7B})},
        {"counter5", Bytes({0x02, 0x01, 0x00, 0x00, 0x00, 0x7B})},
        {"option6", Bytes({0x09, 0x00, 0x7B})},
        {"option7", Bytes({0x09, 0x00, 0x7B})},
    };
}

// The records stand back to back with no header or trailer, so a file is just their concatenation
// and Records can walk it from byte 0.
std::string FileOf(const RecordList& records)
{
    std::string file;
    for (const auto& record : records)
        file += Record(record.first, record.second);
    return file;
}

// Whole records from the start; a record that does not fit ends the list
// with the tag "(damaged)".
RecordList Records(const std::string& file)
{
    RecordList records;
    size_t at = 0;
    while (at < file.size())
    {
        if (uint8_t(file[at]) != 0x7E || at + 2 > file.size())
            break;
        const size_t tagLength = uint8_t(file[at + 1]);
        at += 2;
        // The tag and the four length bytes must both fit before either is read.
        if (at + tagLength + 4 > file.size())
            break;
        const std::string tag = file.substr(at, tagLength);
        at += tagLength;
        const uint32_t length = uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
                                uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
        at += 4;
        // Compared by subtraction, as a damaged length can be close to the 32-bit limit and adding
        // it to the position could wrap where size_t is 32 bits wide.
        if (length > file.size() - at)
            break;
        records.emplace_back(tag, file.substr(at, length));
        at += length;
    }
    if (at != file.size())
        records.emplace_back("(damaged)", "");
    return records;
}

// One line a record, such as "firstRun 09 00 7B", so a failed comparison prints the records that
// differ in readable form.
std::string Show(const RecordList& records)
{
    std::string text;
    // Room for a space, two hex digits and the terminating zero. The loop takes unsigned chars
    // because a negative char would print as eight digits.
    char digits[4];
    for (const auto& record : records)
    {
        text += record.first;
        for (unsigned char b : record.second)
        {
            std::snprintf(digits, sizeof(digits), " %02X", b);
            text += digits;
        }
        text += "\n";
    }
    return text;
}

// The preferences with the run-before flag replaced.
std::string WithHasRun(const std::string& prefs, const PlayerPrefsValue& value)
{
    PlayerPrefsValues values;
    EXPECT_TRUE(DecodePlayerPrefs(prefs, &values));
    // Without the key already there, the assignment below would add an entry instead of replacing
    // one.
    EXPECT_EQ(1u, values.count("orrexHasRun"));
    values["orrexHasRun"] = value;
    return EncodePlayerPrefs(values);
}

// The run-before entry's type byte made unknown, the checksum made right.
std::string WithUnknownEntry(const std::string& prefs)
{
    // The last four bytes are the checksum over all that precedes them. They are cut off here and
    // computed again after the change, so that the unknown type is met and not a checksum
    // mismatch.
    std::string bytes = prefs.substr(0, prefs.size() - 4);
    const size_t key = bytes.find("orrexHasRun");
    EXPECT_NE(std::string::npos, key);
    // The type byte stands five places before the key's text, with four other bytes between them.
    bytes[key - 5] = 'z';
    const uint32_t sum = ComputeCRC32(bytes.data(), bytes.size());
    return bytes + Bytes({int(sum & 0xFF), int(sum >> 8 & 0xFF), int(sum >> 16 & 0xFF), int(sum >> 24)});
}

// The damage runs after an intact progress file has been written to the sandbox, so a case need
// only write what differs, and may write over the progress too.
struct Case
{
    const char* name;
    // Damages the sandbox's files.
    std::function<void(const TemporaryFolder&)> damage;
};

// Moves on by one character after each match, so overlapping matches would count as well.
size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(GameProgressDamageRun, WhatWasIntactSurvivesDamagedPreferencesAndADamagedRecord)
{
    const std::string player = TestPath(ORREX_PLAYER_PATH);
    const std::string bundle = TestPath(ORREX_GAME_BUNDLE_DIR);
    const std::string input = std::string(TestPath(ORREX_PLAY_THROUGH_DIR)) + "/play-through-3.txt";

    // The preferences of an earlier start.
    TemporaryFolder earlier;
    // This run exists only to produce a real preferences file: 30 frames of 0.05 s, 1.5 s of game
    // time. Each case then starts from a copy of its bytes.
    const PlayerRun first =
        RunPlayerInFolder(player, earlier.Path(), "--bundle '" + bundle + "' --seed 7 --frame-time 0.05 --frames 30");
    ASSERT_EQ(0, first.status) << first.output;
    const std::string prefs = ReadFile(earlier / kPrefsFile);
    // The first case changes byte 100, so the file must be longer than that.
    ASSERT_GT(prefs.size(), 100u) << first.output;
    const RecordList progress = ChangedProgress();

    const Case cases[] = {
        {"a bit of the preferences flipped at byte 100",
         [&](const TemporaryFolder& at) {
             std::string bytes = prefs;
             // The exclusive or inverts exactly one bit whatever the byte holds, so the file is
             // sure to differ.
             bytes[100] = char(bytes[100] ^ 0x10);
             WriteFile(at / kPrefsFile, bytes);
         }},
        {"the preferences cut in half", [&](const TemporaryFolder& at) { WriteFile(at / kPrefsFile, prefs.substr(0, prefs.size() / 2)); }},
        {"a folder in place of the preferences",
         [&](const TemporaryFolder& at) { std::filesystem::create_directories(at / kPrefsFile); }},
        {"the run-before flag a string",
         [&](const TemporaryFolder& at) { WriteFile(at / kPrefsFile, WithHasRun(prefs, PlayerPrefsValue::String("1"))); }},
        {"the run-before flag a double",
         [&](const TemporaryFolder& at) { WriteFile(at / kPrefsFile, WithHasRun(prefs, PlayerPrefsValue::Real('d', 1.0))); }},
        {"an unknown preference entry under a right checksum",
         [&](const TemporaryFolder& at) { WriteFile(at / kPrefsFile, WithUnknownEntry(prefs)); }},
        {"a bad record length at byte 10 of the progress",
         [&](const TemporaryFolder& at) {
             // The preferences stay intact here, as the damage lies in the progress alone.
             WriteFile(at / kPrefsFile, prefs);
             std::string bytes = FileOf(progress);
             // Byte 10 follows the marker, the length byte and the 8 letters of "firstRun", so it
             // is the low byte of the payload length. It turns 3 into 64, which reaches past this
             // record's end into the ones after it.
             bytes[10] = 0x40;
             WriteFile(at / kProgressFile, bytes);
         }},
    };
    const size_t caseCount = sizeof(cases) / sizeof(cases[0]);

    // Declared before the futures so that it is destroyed after them. A future from std::async
    // waits in its destructor, so when an assertion leaves the test early the remaining players
    // finish before their folders go. The folders are held by pointer because the tasks keep
    // references to them while the vector grows.
    std::vector<std::unique_ptr<TemporaryFolder>> sandboxes;
    std::vector<std::future<PlayerRun>> runs;
    for (const Case& c : cases)
    {
        sandboxes.emplace_back(new TemporaryFolder());
        const TemporaryFolder& sandbox = *sandboxes.back();
        WriteFile(sandbox / kProgressFile, FileOf(progress));
        c.damage(sandbox);
        const std::string arguments =
            "--bundle '" + bundle + "' --seed 7 --frame-time 0.05 --frames 800 --input '" + input + "'";
        // The cases run at the same time, each in its own sandbox. The player path and arguments
        // are copied into the task, since arguments ends with this loop pass.
        runs.push_back(std::async(std::launch::async, [player, &sandbox, arguments] {
            return RunPlayerInFolder(player, sandbox.Path(), arguments);
        }));
    }
    for (size_t i = 0; i < caseCount; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Waits for this case's player. The three lists share one index, so results are checked in
        // the order of the cases whichever player ends first.
        const PlayerRun run = runs[i].get();
        const TemporaryFolder& sandbox = *sandboxes[i];
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("starting a new game")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("ProgressStore: reading the saved values")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("-> applicationWillTerminate()")) << "quit from its input";
        // Every record as it was (a damaged firstRun comes back false once
        // the first-run title's button is pressed).
        EXPECT_EQ(Show(progress), Show(Records(ReadFile(sandbox / kProgressFile)))) << run.output;

        const std::string prefsAfter = sandbox / kPrefsFile;
        // Only the case that put a folder there takes this branch; the others must end with a
        // readable file.
        if (std::filesystem::is_directory(prefsAfter))
        {
            EXPECT_EQ(1u, Count(run.output, "is a folder")) << "named once: " << run.output;
            EXPECT_NE(std::string::npos, run.output.find("the saved progress is there")) << run.output;
        }
        else
        {
            // Written whole again, the game marked as run.
            PlayerPrefsValues values;
            EXPECT_TRUE(DecodePlayerPrefs(ReadFile(prefsAfter), &values));
            // The count is tested first because operator[] would insert a missing key, and the
            // type before the value because two cases had stored the flag as a string and as a
            // double.
            EXPECT_TRUE(values.count("orrexHasRun") == 1 && values["orrexHasRun"].IsIntegerNumber() &&
                        values["orrexHasRun"].IntValue() == 1);
        }
    }
}

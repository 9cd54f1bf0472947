/*
 * Exercises the preferences store through its two faces, PlayerPrefs and NSUserDefaults, which
 * share one set of values and one file. Tests change values in memory, write them with Sync or
 * Synchronize, and use Reload to stand for a restart: it drops what is in memory, and the next
 * access reads the file again. The later tests put damaged bytes, folders or a second process in
 * the way of the file and check what is kept, what is logged and what a sync returns. The sandbox
 * root and the store are process-wide, so the fixture sets them up and resets them around each
 * test.
 */
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/NSUserDefaults.h"
#include "Platform/uikit/PlayerPrefs.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace
{
// Preferences in a sandbox of their own, read afresh by every test.
class PlayerPrefsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/orrex-prefs-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Root = folder;
        // The root comes before the reload, so the first read afterwards looks in the new, empty
        // sandbox and finds no values of an earlier test.
        SetSandboxRoot(m_Root);
        PlayerPrefs::Reload();
    }
    void TearDown() override
    {
        // Drops unsynced values while the root is still the temporary folder; the root is then let
        // go before its folder is deleted.
        PlayerPrefs::Reload();
        SetSandboxRoot("");
        DeleteFileOrDirectory(m_Root);
    }

    // Reads the file itself, past the values held in memory, so that tests can compare what is
    // really on disk.
    std::string StoreBytes() const
    {
        std::string bytes;
        ReadStringFromFile(&bytes, PlayerPrefs::GetStorePath());
        return bytes;
    }
    void WriteStore(const std::string& bytes) const
    {
        // A fresh sandbox has no Library/Preferences folder until something is synced, so it is
        // made here first.
        ASSERT_TRUE(CreateDirectoryRecursive(GetParentPath(PlayerPrefs::GetStorePath())));
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), PlayerPrefs::GetStorePath()));
    }

    // The temporary folder this test's sandbox lives in, removed with all its contents in
    // TearDown.
    std::string m_Root;
};

TEST_F(PlayerPrefsTest, ValuesSurviveARestart)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("OrrexGraphicsQuality", 4));
    EXPECT_TRUE(PlayerPrefs::SetFloat("volume", 0.75f));
    // The length, 3 + 1 + 8 = 12, is given because the text holds a zero byte; a store that used C
    // strings would bring back three characters.
    EXPECT_TRUE(PlayerPrefs::SetString("name", std::string("Ada\0Lovelace", 12)));
    EXPECT_TRUE(PlayerPrefs::SetInt("negative", -123456));
    EXPECT_TRUE(PlayerPrefs::Sync());
    EXPECT_EQ(m_Root + "/Library/Preferences/com.orrex.player.prefs", PlayerPrefs::GetStorePath());

    PlayerPrefs::Reload();
    EXPECT_EQ(4, PlayerPrefs::GetInt("OrrexGraphicsQuality"));
    EXPECT_EQ(0.75f, PlayerPrefs::GetFloat("volume"));
    EXPECT_EQ(std::string("Ada\0Lovelace", 12), PlayerPrefs::GetString("name"));
    EXPECT_EQ(-123456, PlayerPrefs::GetInt("negative"));
}

TEST_F(PlayerPrefsTest, UnsyncedChangesAreLostWithTheRun)
{
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::Sync();
    PlayerPrefs::SetInt("kept", 2);
    PlayerPrefs::SetInt("lost", 3);
    // Forgets the 2 and the new key, both set after the last sync, so the file's 1 is what
    // remains.
    PlayerPrefs::Reload();
    EXPECT_EQ(1, PlayerPrefs::GetInt("kept"));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("lost", -1));
}

TEST_F(PlayerPrefsTest, ValuesAreReadOnlyAsTheTypeTheyWereStoredAs)
{
    PlayerPrefs::SetInt("int", 3);
    PlayerPrefs::SetFloat("float", 0.5f);
    PlayerPrefs::SetString("string", "7");
    // There is no conversion between types: the stored integer 3 is not read as 3.0, nor the
    // string "7" below as 7. A value of another type counts as absent and the caller's default is
    // returned.
    EXPECT_EQ(1.5f, PlayerPrefs::GetFloat("int", 1.5f));
    EXPECT_EQ("default", PlayerPrefs::GetString("int", "default"));
    EXPECT_EQ(7, PlayerPrefs::GetInt("float", 7));
    EXPECT_EQ(9, PlayerPrefs::GetInt("string", 9));
    EXPECT_EQ(2.5f, PlayerPrefs::GetFloat("absent", 2.5f));
    EXPECT_EQ("unchanged", PlayerPrefs::GetString("absent", "unchanged"));

    // A write replaces the value whatever its type was.
    PlayerPrefs::SetFloat("int", 0.25f);
    EXPECT_EQ(0.25f, PlayerPrefs::GetFloat("int"));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("int", -1));
}

// Appends the value lowest byte first whatever the machine's own order: 2 becomes the bytes 2, 0,
// 0, 0.
void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

std::string WithChecksum(std::string bytes)
{
    // The CRC-32 is worked out before PutU32 appends it, so it covers all the bytes before the
    // checksum and not the checksum itself.
    PutU32(bytes, uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()))));
    return bytes;
}

TEST_F(PlayerPrefsTest, ReadsTheDocumentedLayout)
{
    std::string bytes("OPRF", 4);
    // Version 1, then the number of entries. An entry is a type letter, the key's length, the key
    // and the value: four bytes for an integer, a length and the characters for a string.
    PutU32(bytes, 1);
    PutU32(bytes, 2);
    bytes += 'i';
    PutU32(bytes, 2);
    bytes += "hp";
    // The bit pattern of -2 in 32-bit two's complement, which shows that the stored integer is
    // signed.
    PutU32(bytes, 0xFFFFFFFE);
    bytes += 's';
    PutU32(bytes, 1);
    bytes += "n";
    PutU32(bytes, 3);
    bytes += "Bob";
    WriteStore(WithChecksum(bytes));

    EXPECT_EQ(-2, PlayerPrefs::GetInt("hp"));
    EXPECT_EQ("Bob", PlayerPrefs::GetString("n"));
}

TEST_F(PlayerPrefsTest, NumbersOfEveryCTypeAreReadByTheirKind)
{
    struct Case
    {
        char objCType;
        PlayerPrefsValue value;
        int asInt;
        float asFloat;
    };
    // The letters are Objective-C type codes. Integer kinds of any width must answer GetInt, and
    // real kinds GetFloat; the expected -9 and -3 are the defaults passed below, which no row
    // stores, so a default can't be mistaken for a value.
    const Case cases[] = {
        {'c', PlayerPrefsValue::Integer('c', 1), 1, -3.0f},
        {'C', PlayerPrefsValue::Integer('C', 0), 0, -3.0f},
        {'s', PlayerPrefsValue::Integer('s', -7), -7, -3.0f},
        {'L', PlayerPrefsValue::Integer('L', 40000), 40000, -3.0f},
        {'q', PlayerPrefsValue::Integer('q', 5), 5, -3.0f},
        {'Q', PlayerPrefsValue::Integer('Q', 6), 6, -3.0f},
        {'f', PlayerPrefsValue::Real('f', 0.5), -9, 0.5f},
        {'d', PlayerPrefsValue::Real('d', 2.25), -9, 2.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.objCType);
        // Stored through NSUserDefaults because PlayerPrefs has no setter that takes a type code;
        // the same key is overwritten in every round.
        NSUserDefaults::StandardUserDefaults().SetObject("n", c.value);
        EXPECT_EQ(c.asInt, PlayerPrefs::GetInt("n", -9));
        EXPECT_EQ(c.asFloat, PlayerPrefs::GetFloat("n", -3.0f));
        EXPECT_EQ("none", PlayerPrefs::GetString("n", "none"));
    }
    // Data and string arrays are neither numbers nor strings.
    NSUserDefaults::StandardUserDefaults().SetObject("blob", PlayerPrefsValue::Data("abc"));
    EXPECT_EQ("none", PlayerPrefs::GetString("blob", "none"));
    EXPECT_EQ(4, PlayerPrefs::GetInt("blob", 4));
    EXPECT_TRUE(PlayerPrefs::HasKey("blob"));
}

TEST_F(PlayerPrefsTest, KeysAreDeletedFromTheApplicationButTheSystemsStay)
{
    SimulatedDevice device;
    device.languages = {"de", "en"};
    // The device's languages show up in the defaults under AppleLanguages, a key that the
    // application did not set.
    SetSimulatedDevice(device);
    NSUserDefaults& defaults = NSUserDefaults::StandardUserDefaults();
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetString("b", "two");
    defaults.SetBool("c", true);
    // A bool set through the defaults is stored as an integer, so PlayerPrefs reads true as 1.
    EXPECT_EQ(1, PlayerPrefs::GetInt("c"));
    for (const char* key : {"a", "b", "c", "AppleLanguages"})
        EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_FALSE(PlayerPrefs::HasKey("d"));

    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("a", -1));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    PlayerPrefsValue languages;
    // DeleteAll empties the application's own values; the system's entry is still there with both
    // languages.
    ASSERT_TRUE(defaults.ValueForKey("AppleLanguages", &languages));
    EXPECT_EQ((std::vector<std::string>{"de", "en"}), languages.strings);

    // The deletions are written like any change.
    PlayerPrefs::SetInt("kept", 3);
    ASSERT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::Reload();
    // After the reload the file gives back "kept" alone; the deleted a, b and c are not in it.
    EXPECT_EQ((std::vector<std::string>{"AppleLanguages", "kept"}), defaults.DictionaryRepresentationKeys());
    // The simulated device is process-wide, so the default one is put back.
    SetSimulatedDevice(SimulatedDevice());
}

TEST_F(PlayerPrefsTest, EveryValueTypeSurvivesARestart)
{
    NSUserDefaults& defaults = NSUserDefaults::StandardUserDefaults();
    // A third has no exact binary form, so the exact comparison below fails if the value is
    // narrowed to a float or rounded as text.
    defaults.SetDouble("double", 1.0 / 3.0);
    // 2 to the power of 40 does not fit in 32 bits, so a store that cut integers to an int would
    // lose it.
    defaults.SetInteger("wide", -(int64_t(1) << 40));
    defaults.SetBool("flag", true);
    // A zero byte and 0xFF, which is never valid in UTF-8: data has to pass without the check that
    // text goes through.
    defaults.SetObject("data", PlayerPrefsValue::Data(std::string("\0\xff", 2)));
    defaults.SetObject("list", PlayerPrefsValue::StringArray({"", "one", "zwei"}));
    ASSERT_TRUE(defaults.Synchronize());
    defaults.Reload();

    PlayerPrefsValue value;
    ASSERT_TRUE(defaults.ValueForKey("double", &value));
    EXPECT_EQ('d', value.objCType);
    EXPECT_EQ(1.0 / 3.0, value.real);
    ASSERT_TRUE(defaults.ValueForKey("wide", &value));
    EXPECT_EQ('q', value.objCType);
    EXPECT_EQ(-(int64_t(1) << 40), value.integer);
    ASSERT_TRUE(defaults.ValueForKey("flag", &value));
    EXPECT_EQ('c', value.objCType);
    EXPECT_EQ(1, value.integer);
    ASSERT_TRUE(defaults.ValueForKey("data", &value));
    EXPECT_EQ(PlayerPrefsValue::kData, value.type);
    EXPECT_EQ(std::string("\0\xff", 2), value.bytes);
    ASSERT_TRUE(defaults.ValueForKey("list", &value));
    EXPECT_EQ(PlayerPrefsValue::kStringArray, value.type);
    EXPECT_EQ((std::vector<std::string>{"", "one", "zwei"}), value.strings);
}

TEST_F(PlayerPrefsTest, TextThatIsNotUTF8CountsAsEmpty)
{
    PlayerPrefs::SetString("name", "bad\xC0\xAF");
    EXPECT_TRUE(PlayerPrefs::HasKey("name"));
    // The key exists with an empty string as its value, so the default is not used.
    EXPECT_EQ("", PlayerPrefs::GetString("name", "default"));
    PlayerPrefs::SetInt("key\xFF", 5);
    // A key that is not UTF-8 also becomes the empty key. Two different bad keys therefore meet in
    // one entry, and "other\xFF" finds the 5 stored under "key\xFF".
    EXPECT_EQ(5, PlayerPrefs::GetInt(""));
    EXPECT_EQ(5, PlayerPrefs::GetInt("other\xFF"));
}

// A damaged file keeps the entries that still read, in order up to the
// first that does not, says so once, and is written whole at the next sync.
TEST_F(PlayerPrefsTest, DamagedFileKeepsWhatReadsIsReportedOnceAndIsRewrittenAtTheNextSync)
{
    PlayerPrefs::SetInt("level", 12);
    PlayerPrefs::SetString("name", "player one");
    PlayerPrefs::Sync();
    const std::string good = StoreBytes();
    // "OPRF", version, count; "level" (19 bytes), "name" (23 bytes); checksum.
    ASSERT_EQ(58u, good.size());
    std::string flippedName = good;
    // The name entry starts at 12 + 19 = 31; type, key length, key and text length take 13 bytes,
    // so its text starts at 44. Byte 50 is the space in "player one", and flipping its lowest bit
    // turns 0x20 into 0x21, the exclamation mark.
    flippedName[50] ^= 0x01;
    // Byte 31 is the type letter of the second entry. The piece stops at 54, before the old
    // checksum, so that WithChecksum can add a matching one and the letter alone is at fault.
    std::string badEntryType = good.substr(0, 31) + 'z' + good.substr(32, 22);

    struct Case
    {
        const char* name;
        std::string bytes;
        int level;
        const char* text;
    };
    // A level of -1 or a name of "none" is the default, meaning that the entry was lost. Cutting 7
    // bytes takes the checksum and the last 3 characters of the name, so the name goes and the
    // level before it stays. The counts of 0x7FFFFFFF must be checked against the bytes left
    // before any reading or allocation relies on them.
    const Case cases[] = {
        {"cut after the header", good.substr(0, 12), -1, "none"},
        {"cut inside an entry", good.substr(0, good.size() - 7), 12, "none"},
        {"cut before the checksum", good.substr(0, good.size() - 4), 12, "player one"},
        {"one byte too many", good + '\0', 12, "player one"},
        {"one bit changed in a value", flippedName, 12, "player!one"},
        {"an unknown entry type under a right checksum", WithChecksum(badEntryType), 12, "none"},
        {"garbage", std::string("not a preferences file at all\n"), -1, "none"},
        {"empty", std::string(), -1, "none"},
        {"count beyond the data", WithChecksum(std::string("OPRF\x01\0\0\0\xFF\xFF\xFF\x7F", 12)), -1, "none"},
        {"unknown version", WithChecksum(std::string("OPRF\x03\0\0\0\0\0\0\0", 12)), -1, "none"},
        {"string array count beyond the data",
         WithChecksum(std::string("OPRF\x02\0\0\0\x01\0\0\0a\x01\0\0\0k\xFF\xFF\xFF\x7F", 22)), -1, "none"},
        {"number of no C type",
         WithChecksum(std::string("OPRF\x02\0\0\0\x01\0\0\0n\x01\0\0\0kz\0\0\0\0\0\0\0\0", 27)), -1, "none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteStore(c.bytes);
        PlayerPrefs::Reload();
        {
            // Set up after the reload, since the file is read at the first access below and the
            // message comes then. The second access must add none, so one message in all is right.
            LogCapture log;
            EXPECT_EQ(c.level, PlayerPrefs::GetInt("level", -1));
            EXPECT_EQ(c.text, PlayerPrefs::GetString("name", "none"));
            EXPECT_EQ(1u, log.Count());
            EXPECT_EQ(1u, log.CountContaining("player preferences file"));
            EXPECT_EQ(1u, log.CountContaining(PlayerPrefs::GetStorePath()));
            // Written whole with nothing changed, and then read without a word.
            EXPECT_TRUE(PlayerPrefs::Sync());
        }
        // The rewritten file has a right checksum over the values that were kept, so "player!one"
        // now reads as good data and nothing is logged.
        PlayerPrefs::Reload();
        LogCapture log;
        EXPECT_EQ(c.level, PlayerPrefs::GetInt("level", -1));
        EXPECT_EQ(c.text, PlayerPrefs::GetString("name", "none"));
        EXPECT_EQ(0u, log.Count());
    }
}

// A folder where the file goes: said once, every sync fails, the values
// last the run.
TEST_F(PlayerPrefsTest, AFolderInPlaceOfTheFileIsReportedOnceAndTheValuesLastTheRun)
{
    // Makes a folder at the very path of the preferences file, parents included.
    ASSERT_TRUE(CreateDirectoryRecursive(PlayerPrefs::GetStorePath()));
    LogCapture log;
    EXPECT_EQ(-1, PlayerPrefs::GetInt("level", -1));
    PlayerPrefs::SetInt("level", 2);
    EXPECT_FALSE(PlayerPrefs::Sync());
    PlayerPrefs::SetInt("level", 3);
    EXPECT_FALSE(PlayerPrefs::Sync());
    EXPECT_EQ(3, PlayerPrefs::GetInt("level", -1));
    // One message covers the first read and both failed syncs; a game that syncs often would
    // otherwise fill the log.
    EXPECT_EQ(1u, log.Count());
    EXPECT_EQ(1u, log.CountContaining("is a folder"));
    // The failed syncs must not remove or replace the folder.
    EXPECT_TRUE(DirectoryExists(PlayerPrefs::GetStorePath()));
}

TEST_F(PlayerPrefsTest, FailedWriteLeavesThePreviousFileIntact)
{
    PlayerPrefs::SetInt("level", 3);
    ASSERT_TRUE(PlayerPrefs::Sync());
    const std::string before = StoreBytes();

    // A folder where the temporary file goes makes the write fail.
    const std::string temporary = PlayerPrefs::GetStorePath() + ".tmp." + std::to_string(getpid());
    ASSERT_TRUE(CreateDirectory(temporary));
    // The sync below would have nothing to write without a change; the new 4 has to stay in memory
    // when the write fails.
    PlayerPrefs::SetInt("level", 4);
    {
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::Sync());
        EXPECT_EQ(1u, log.CountContaining("Could not write the player preferences"));
    }
    // The new contents go to the temporary file first and reach the real name by a rename, so a
    // failure at the first step leaves the old bytes as they were.
    EXPECT_EQ(before, StoreBytes());
    EXPECT_EQ(4, PlayerPrefs::GetInt("level"));

    // The change stays pending and is written once the write can succeed.
    ASSERT_TRUE(DeleteFileOrDirectory(temporary));
    EXPECT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::Reload();
    EXPECT_EQ(4, PlayerPrefs::GetInt("level"));
    // A successful save leaves no temporary file behind.
    EXPECT_FALSE(FileExists(temporary));
}

// A save killed before its rename leaves its temporary; the next save of
// another process removes it.
TEST_F(PlayerPrefsTest, ATemporaryAKilledSaveLeftIsRemovedByTheNextSave)
{
    PlayerPrefs::SetInt("level", 3);
    ASSERT_TRUE(PlayerPrefs::Sync());
    // A child that ends at once supplies a process number that was really in use. Once waitpid has
    // reaped it, no process holds that number, so the file named after it belongs to a save that
    // can't still be going on.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(child, waitpid(child, nullptr, 0));
    const std::string left = PlayerPrefs::GetStorePath() + ".tmp." + std::to_string(child);
    ASSERT_TRUE(WriteBytesToFile("half a save", 11, left));
    // Gives the next sync something to write, as the leftover is cleared in the course of a save.
    PlayerPrefs::SetInt("level", 4);
    EXPECT_TRUE(PlayerPrefs::Sync());
    EXPECT_FALSE(FileExists(left));
    PlayerPrefs::Reload();
    EXPECT_EQ(4, PlayerPrefs::GetInt("level"));
}

TEST_F(PlayerPrefsTest, TwoProcessesSyncingAtOnceLeaveOneCompleteFile)
{
    // Each side writes its own long value over and over; the file must
    // always be one side's whole store, never a mix of both.
    const auto writeMany = [](char fill) {
        for (int round = 0; round < 200; ++round)
        {
            // 64 KB of a single letter, so that a mix of two writers would show as two letters in
            // one text.
            PlayerPrefs::SetString("text", std::string(64 * 1024, fill));
            PlayerPrefs::SetInt("round", round);
            if (!PlayerPrefs::Sync())
                return false;
        }
        return true;
    };
    // Both processes start with the same sandbox and the same store path. The child answers
    // through its exit status, because a failed check in its own memory would not reach the
    // parent, and _exit keeps it from running the test program's exit handlers.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
        _exit(writeMany('b') ? 0 : 1);
    // The parent writes before it waits, so that the two loops overlap; waiting first would run
    // them one after the other.
    const bool wrote = writeMany('a');
    int status = 0;
    // The child is collected before the result of the parent's loop is checked, so a failure there
    // leaves no child behind.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(wrote);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status));

    LogCapture log;
    PlayerPrefs::Reload();
    const std::string text = PlayerPrefs::GetString("text");
    ASSERT_EQ(64u * 1024, text.size());
    // Either side may have saved last, so the text is compared with its own first letter; the size
    // check above makes sure there is one.
    EXPECT_EQ(std::string(text.size(), text[0]), text);
    // The save that lands last is the final round of one side or the other, and both end at 199.
    EXPECT_EQ(199, PlayerPrefs::GetInt("round"));
    EXPECT_EQ(0u, log.CountContaining("player preferences file"));
}

TEST_F(PlayerPrefsTest, UnwritableFolderFailsTheSync)
{
    // A file where the preferences folder should be.
    ASSERT_TRUE(CreateDirectoryRecursive(m_Root + "/Library"));
    // Folders can't be created below a plain file, so the save fails whatever the user's rights
    // are, which a test based on permissions could not promise for root.
    ASSERT_TRUE(WriteBytesToFile("x", 1, m_Root + "/Library/Preferences"));
    PlayerPrefs::SetInt("level", 1);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Sync());
    EXPECT_EQ(1u, log.CountContaining("Could not write the player preferences"));
}
} // namespace

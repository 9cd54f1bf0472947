#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/PlayerPrefs.h"
#include "Runtime/Utilities/Directories.h"
#include "Runtime/Utilities/FileContents.h"
#include "Runtime/Utilities/PathNames.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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
        SetSandboxRoot(m_Root);
        PlayerPrefs::Reload();
    }
    void TearDown() override
    {
        PlayerPrefs::Reload();
        SetSandboxRoot("");
        DeleteFileOrDirectory(m_Root);
    }

    std::string StoreBytes() const
    {
        std::string bytes;
        ReadStringFromFile(&bytes, PlayerPrefs::GetStorePath());
        return bytes;
    }
    void WriteStore(const std::string& bytes) const
    {
        ASSERT_TRUE(CreateDirectoryRecursive(GetParentPath(PlayerPrefs::GetStorePath())));
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), PlayerPrefs::GetStorePath()));
    }

    std::string m_Root;
};

TEST_F(PlayerPrefsTest, ValuesSurviveARestart)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("OrrexGraphicsQuality", 4));
    EXPECT_TRUE(PlayerPrefs::SetFloat("volume", 0.75f));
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
    PlayerPrefs::Reload();
    EXPECT_EQ(1, PlayerPrefs::GetInt("kept"));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("lost", -1));
}

TEST_F(PlayerPrefsTest, ValuesAreReadOnlyAsTheTypeTheyWereStoredAs)
{
    PlayerPrefs::SetInt("int", 3);
    PlayerPrefs::SetFloat("float", 0.5f);
    PlayerPrefs::SetString("string", "7");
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

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

std::string WithChecksum(std::string bytes)
{
    PutU32(bytes, uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()))));
    return bytes;
}

TEST_F(PlayerPrefsTest, ReadsTheDocumentedLayout)
{
    std::string bytes("OPRF", 4);
    PutU32(bytes, 1);
    PutU32(bytes, 2);
    bytes += 'i';
    PutU32(bytes, 2);
    bytes += "hp";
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

TEST_F(PlayerPrefsTest, DamagedFileIsReportedOnceAndReadAsEmpty)
{
    PlayerPrefs::SetInt("level", 12);
    PlayerPrefs::SetString("name", "player one");
    PlayerPrefs::Sync();
    const std::string good = StoreBytes();
    ASSERT_GT(good.size(), 20u);
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x20;

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut after the header", good.substr(0, 12)},
        {"cut inside an entry", good.substr(0, good.size() - 7)},
        {"cut before the checksum", good.substr(0, good.size() - 4)},
        {"one byte too many", good + '\0'},
        {"one bit changed", flipped},
        {"garbage", std::string("not a preferences file at all\n")},
        {"empty", std::string()},
        {"count beyond the data", WithChecksum(std::string("OPRF\x01\0\0\0\xFF\xFF\xFF\x7F", 12))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteStore(c.bytes);
        PlayerPrefs::Reload();
        LogCapture log;
        EXPECT_EQ(-1, PlayerPrefs::GetInt("level", -1));
        EXPECT_EQ("none", PlayerPrefs::GetString("name", "none"));
        PlayerPrefs::SetInt("other", 1);
        EXPECT_EQ(1u, log.Count());
        EXPECT_EQ(1u, log.CountContaining("player preferences file"));
        EXPECT_EQ(1u, log.CountContaining(PlayerPrefs::GetStorePath()));
    }
}

TEST_F(PlayerPrefsTest, FailedWriteLeavesThePreviousFileIntact)
{
    PlayerPrefs::SetInt("level", 3);
    ASSERT_TRUE(PlayerPrefs::Sync());
    const std::string before = StoreBytes();

    // A folder where the temporary file goes makes the write fail.
    const std::string temporary = PlayerPrefs::GetStorePath() + ".tmp";
    ASSERT_TRUE(CreateDirectory(temporary));
    PlayerPrefs::SetInt("level", 4);
    {
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::Sync());
        EXPECT_EQ(1u, log.CountContaining("Could not write the player preferences"));
    }
    EXPECT_EQ(before, StoreBytes());
    EXPECT_EQ(4, PlayerPrefs::GetInt("level"));

    // The change stays pending and is written once the write can succeed.
    ASSERT_TRUE(DeleteFileOrDirectory(temporary));
    EXPECT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::Reload();
    EXPECT_EQ(4, PlayerPrefs::GetInt("level"));
    EXPECT_FALSE(FileExists(temporary));
}

TEST_F(PlayerPrefsTest, UnwritableFolderFailsTheSync)
{
    // A file where the preferences folder should be.
    ASSERT_TRUE(CreateDirectoryRecursive(m_Root + "/Library"));
    ASSERT_TRUE(WriteBytesToFile("x", 1, m_Root + "/Library/Preferences"));
    PlayerPrefs::SetInt("level", 1);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Sync());
    EXPECT_EQ(1u, log.CountContaining("Could not write the player preferences"));
}
} // namespace

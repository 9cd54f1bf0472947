// A bundle's identifier: made from names, recorded in its Data folder, and
// keying the folders its preferences and documents live in.
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/BundleIdentifier.h"
#include "Platform/uikit/NSUserDefaults.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(BundleIdentifier, NamesMakeLowerCasePartsWithOneDashForEachRunOfOtherCharacters)
{
    EXPECT_EQ("box-drop", BundleIdentifierPart("Box Drop"));
    EXPECT_EQ("-crate-drop-2-", BundleIdentifierPart("  Crate__Drop 2!"));
    EXPECT_EQ("com.me.box-drop", MakeBundleIdentifier("Me", "Box Drop", "boxdrop"));
    EXPECT_EQ("com.orrex.boxdrop", MakeBundleIdentifier("", "Box Drop", "boxdrop"));
    EXPECT_EQ("com.orrex.my-game", MakeBundleIdentifier("Me", "", "My Game"));

    for (const char* valid : {"com.orrex.player", "com.me.box-drop", "A1", "com.-x-"})
        EXPECT_TRUE(IsBundleIdentifier(valid)) << valid;
    for (const char* invalid : {"", ".", "com.", ".com", "com..me", "com/me", "com.me ", "../x", "com.\xc3\xa4"})
        EXPECT_FALSE(IsBundleIdentifier(invalid)) << invalid;
}

TEST(BundleIdentifier, TheRecordInTheDataFolderIsReadAndABrokenOneLeavesThePlayersOwn)
{
    char folder[] = "/tmp/orrex-identifier-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string data = folder;
    const std::string record = data + "/bundleIdentifier";

    LogCapture log;
    EXPECT_EQ(kPlayerBundleIdentifier, ReadBundleIdentifier(data)) << "no record: a bundle built before identifiers";
    EXPECT_EQ(0u, log.Count());

    ASSERT_TRUE(WriteBytesToFile("com.me.box-drop\n", 16, record));
    EXPECT_EQ("com.me.box-drop", ReadBundleIdentifier(data));

    ASSERT_TRUE(WriteBytesToFile("../../elsewhere\n", 16, record));
    EXPECT_EQ(kPlayerBundleIdentifier, ReadBundleIdentifier(data));
    EXPECT_TRUE(log.Contains("The bundle identifier file '" + record +
                             "' holds no bundle identifier; the player's own, com.orrex.player, keeps this run's "
                             "preferences and documents."))
        << (log.Count() != 0 ? log.Messages().front() : "");
    std::system(("rm -rf '" + data + "'").c_str());
}

TEST(BundleIdentifier, ThePlayersOwnKeepsTheRootsFoldersAndAnyOtherHasASandboxOfItsOwn)
{
    SetSandboxRoot("/home/you/.local/share/orrex");
    EXPECT_EQ(kPlayerBundleIdentifier, GetApplicationIdentifier());
    EXPECT_EQ("/home/you/.local/share/orrex/Documents", GetDocumentsFolder());
    EXPECT_EQ("/home/you/.local/share/orrex/Library/Caches", GetCachesFolder());
    EXPECT_EQ("/home/you/.local/share/orrex/Library/Preferences/com.orrex.player.prefs", NSUserDefaults::GetStorePath());

    SetApplicationIdentifier("com.me.box-drop");
    const std::string sandbox = "/home/you/.local/share/orrex/Applications/com.me.box-drop";
    EXPECT_EQ(sandbox + "/Documents", GetDocumentsFolder());
    EXPECT_EQ(sandbox + "/Library/Caches", GetCachesFolder());
    EXPECT_EQ(sandbox + "/Library/Preferences/com.me.box-drop.prefs", NSUserDefaults::GetStorePath());
    EXPECT_EQ("/home/you/.local/share/orrex/Orrex.app", GetApplicationContentsPath());

    SetApplicationIdentifier("");
    EXPECT_EQ("/home/you/.local/share/orrex/Documents", GetDocumentsFolder());
    SetSandboxRoot("");
}

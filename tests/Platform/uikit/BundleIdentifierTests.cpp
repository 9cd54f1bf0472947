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
    // Two leading spaces give one dash, two underscores one, the space before 2 one and the
    // closing mark one; dashes at the ends are kept, not trimmed.
    EXPECT_EQ("-crate-drop-2-", BundleIdentifierPart("  Crate__Drop 2!"));
    EXPECT_EQ("com.me.box-drop", MakeBundleIdentifier("Me", "Box Drop", "boxdrop"));
    EXPECT_EQ("com.orrex.boxdrop", MakeBundleIdentifier("", "Box Drop", "boxdrop"));
    // The fallback uses the third name alone: "Me" is not kept as a part, and "My Game" goes
    // through the same lower-casing and dashes.
    EXPECT_EQ("com.orrex.my-game", MakeBundleIdentifier("Me", "", "My Game"));

    // Capitals, a single part without a dot and dashes at a part's ends are all allowed, although
    // the maker above gives lower case.
    for (const char* valid : {"com.orrex.player", "com.me.box-drop", "A1", "com.-x-"})
        EXPECT_TRUE(IsBundleIdentifier(valid)) << valid;
    // Empty parts, slashes, spaces and bytes outside ASCII are refused; a slash or ".." would
    // otherwise reach the folder paths built from the identifier.
    for (const char* invalid : {"", ".", "com.", ".com", "com..me", "com/me", "com.me ", "../x", "com.\xc3\xa4"})
        EXPECT_FALSE(IsBundleIdentifier(invalid)) << invalid;
}

// A broken record (damaged or edited after the build) gives the identifier
// made from the bundle's folder, never the player's own: that one keeps the
// game's saves.
TEST(BundleIdentifier, TheRecordIsReadAndABrokenOneGivesTheIdentifierOfTheBundlesFolder)
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char root[] = "/tmp/orrex-identifier-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(root));
    const std::string bundle = std::string(root) + "/Box Drop";
    const std::string record = bundle + "/Data/bundleIdentifier";
    std::system(("mkdir -p '" + bundle + "/Data'").c_str());

    LogCapture log;
    bool damaged = false;
    EXPECT_EQ(kPlayerBundleIdentifier, ReadBundleIdentifier(bundle, &damaged)) << "no record: a bundle built before identifiers";
    // A missing record is a normal state: it is neither logged nor flagged as damage.
    EXPECT_EQ(0u, log.Count());
    EXPECT_FALSE(damaged);

    // 15 characters and the newline; the newline is not part of the identifier read back.
    ASSERT_TRUE(WriteBytesToFile("com.me.box-drop\n", 16, record));
    EXPECT_EQ("com.me.box-drop", ReadBundleIdentifier(bundle, &damaged));
    EXPECT_FALSE(damaged);

    // The record with a zero byte needs its length of 18 spelled out. Read as a C string it would
    // stop at nine characters that look like a good identifier, so the reader has to judge all the
    // bytes.
    const std::string broken[] = {"../escape\n", "a/b\n", "/home/you/.local/share/orrex\n", "\n",
                                  std::string("com.orrex\0.player\n", 18), "com.orrex.player.\n"};
    for (const std::string& text : broken)
    {
        SCOPED_TRACE(text);
        LogCapture brokenLog;
        // Reset in each round, so that a flag left over from the round before can't pass for a new
        // one.
        damaged = false;
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), record));
        EXPECT_EQ("com.orrex.box-drop", ReadBundleIdentifier(bundle, &damaged));
        EXPECT_TRUE(damaged);
        EXPECT_TRUE(brokenLog.Contains("The bundle identifier file '" + record +
                                       "' holds no bundle identifier; the identifier made from the bundle's folder, "
                                       "com.orrex.box-drop, keeps this run's preferences and documents."))
            << (brokenLog.Count() != 0 ? brokenLog.Messages().front() : "");
    }

    // A folder in the record's place; a bundle folder whose name would make
    // the player's own identifier, named with a trailing slash.
    std::system(("rm -f '" + record + "' && mkdir '" + record + "'").c_str());
    damaged = false;
    // The trailing slash must not make the folder's name come out empty: "Box Drop" still gives
    // the part box-drop.
    EXPECT_EQ("com.orrex.box-drop", ReadBundleIdentifier(bundle + "/", &damaged));
    EXPECT_TRUE(damaged);
    const std::string player = std::string(root) + "/Player";
    std::system(("mkdir -p '" + player + "/Data' && echo '..' > '" + player + "/Data/bundleIdentifier'").c_str());
    // "Player" would become the player's own identifier, so "-bundle" is added to keep the two
    // sets of saves apart. The damage flag is left out here, as it is optional.
    EXPECT_EQ("com.orrex.player-bundle", ReadBundleIdentifier(player + "/"));
    std::system(("rm -rf '" + std::string(root) + "'").c_str());
}

TEST(BundleIdentifier, ThePlayersOwnKeepsTheRootsFoldersAndAnyOtherHasASandboxOfItsOwn)
{
    SetSandboxRoot("/home/you/.local/share/orrex");
    EXPECT_EQ(kPlayerBundleIdentifier, GetApplicationIdentifier());
    EXPECT_EQ("/home/you/.local/share/orrex/Documents", GetDocumentsFolder());
    EXPECT_EQ("/home/you/.local/share/orrex/Library/Caches", GetCachesFolder());
    EXPECT_EQ("/home/you/.local/share/orrex/Library/Preferences/com.orrex.player.prefs", NSUserDefaults::GetStorePath());

    // From here the same root gives other folders: the identifier names both the sandbox under
    // Applications and the preferences file inside it.
    SetApplicationIdentifier("com.me.box-drop");
    const std::string sandbox = "/home/you/.local/share/orrex/Applications/com.me.box-drop";
    EXPECT_EQ(sandbox + "/Documents", GetDocumentsFolder());
    EXPECT_EQ(sandbox + "/Library/Caches", GetCachesFolder());
    EXPECT_EQ(sandbox + "/Library/Preferences/com.me.box-drop.prefs", NSUserDefaults::GetStorePath());
    // The contents path stays under the root itself; the identifier moves the writable folders
    // alone.
    EXPECT_EQ("/home/you/.local/share/orrex/Orrex.app", GetApplicationContentsPath());

    SetApplicationIdentifier("");
    EXPECT_EQ("/home/you/.local/share/orrex/Documents", GetDocumentsFolder());
    // Root and identifier are process-wide, so both are reset before the next test.
    SetSandboxRoot("");
}

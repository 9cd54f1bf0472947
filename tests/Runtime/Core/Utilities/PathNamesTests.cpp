/*
 * Checks the path helpers with tables of inputs and expected results: joining, splitting,
 * extensions, prefix tests, hidden names and making paths absolute. Most of these work on the text
 * alone. The last test also changes the process-wide base directory, which it has to put back.
 */
#include "Runtime/Core/Utilities/PathNames.h"

#include <gtest/gtest.h>

TEST(PathNamesTest, AppendPathComponentJoinsWithOneSeparator)
{
    // One separator results whether neither, one or both sides bring it. An empty side adds none,
    // so "a" with "" stays "a".
    struct Case
    {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"", "b", "b"},   {"a", "", "a"},
        {"a/", "b", "a/b"},  {"a", "/b", "a/b"}, {"/", "/x", "/x"}, {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        EXPECT_EQ(AppendPathComponent(c.a, c.b), c.expected);
    }
    EXPECT_EQ(AppendPathComponent("a.", ".b", '.'), "a.b");
    EXPECT_EQ(AppendPathNameExtension("a/b", "txt"), "a/b.txt");
    // An empty extension adds no trailing dot.
    EXPECT_EQ(AppendPathNameExtension("a/b", ""), "a/b");
}

TEST(PathNamesTest, ComponentsAndExtensions)
{
    // Only a dot in the last component counts, so dir.x/file has no extension, and the last dot
    // wins, so arc.tar.gz gives gz. A name starting with its only dot is all extension, and
    // removing it leaves an empty string. A trailing slash means an empty last component.
    struct Case
    {
        const char* path;
        const char* last;
        const char* parent;
        const char* extension;
        const char* withoutExtension;
    } cases[] = {
        {"a/b.txt", "b.txt", "a", "txt", "a/b"},
        {"dir.x/file", "file", "dir.x", "", "dir.x/file"},
        {"file", "file", "", "", "file"},
        {"/abs/arc.tar.gz", "arc.tar.gz", "/abs", "gz", "/abs/arc.tar"},
        {"dir/", "", "dir", "", "dir/"},
        {".hidden", ".hidden", "", "hidden", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetLastPathComponent(c.path), c.last);
        EXPECT_EQ(GetParentPath(c.path), c.parent);
        EXPECT_EQ(GetPathNameExtension(c.path), c.extension);
        EXPECT_EQ(DeletePathNameExtension(c.path), c.withoutExtension);
    }
    std::string windows = "a\\b\\c";
    ConvertBackslashes(windows);
    EXPECT_EQ(windows, "a/b/c");
}

TEST(PathNamesTest, IsPathPrefix)
{
    // Case is ignored, but a match must end at a component boundary: AssetsFoo fails for Assets
    // because the next character is not a slash. An empty prefix matches.
    struct Case
    {
        const char* path;
        const char* prefix;
        bool expected;
    } cases[] = {
        {"Assets/Foo", "assets", true}, {"AssetsFoo", "Assets", false}, {"Assets", "ASSETS", true},
        {"Assets", "", true},           {"As", "Assets", false},        {"Assets/Foo/Bar", "assets/foo", true},
        {"Assets/Fo", "Assets/Foo", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " / " + c.prefix);
        EXPECT_EQ(IsPathPrefix(c.path, c.prefix), c.expected);
    }
}

TEST(PathNamesTest, IsHiddenOrTemporaryName)
{
    // Case is ignored here too. The tilde and .tmp count only at the end of the name, CVS only as
    // the whole name, and an empty name is treated as hidden.
    struct Case
    {
        const char* name;
        bool expected;
    } cases[] = {
        {".DS_Store", true}, {"CVS", true},  {"cvs", true},   {"x~", true},     {"a.TMP", true},
        {".tmp", true},      {"", true},     {"abc", false},  {"cvsx", false},  {"tmp", false},
        {"a.tmpx", false},   {"~a", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsHiddenOrTemporaryName(c.name), c.expected);
    }
}

TEST(PathNamesTest, RelativePathsResolveAgainstTheBaseDirectory)
{
    // The checks are EXPECTs, which carry on after a failure, so the restore on the last line is
    // still reached.
    std::string saved = GetBaseDirectory();
    SetBaseDirectory("/base/dir/");
    EXPECT_EQ(PathToAbsolutePath("x/y"), "/base/dir/x/y");
    EXPECT_EQ(PathToAbsolutePath("/abs"), "/abs");
    EXPECT_TRUE(IsAbsolutePath("/abs"));
    EXPECT_FALSE(IsAbsolutePath(""));
    EXPECT_FALSE(IsAbsolutePath("rel"));

    // A relative base is taken from the working folder, so resolving twice
    // gives the same path.
    SetBaseDirectory("bundle/Data");
    EXPECT_TRUE(IsAbsolutePath(GetBaseDirectory()));
    const std::string once = PathToAbsolutePath("mainData");
    EXPECT_EQ(PathToAbsolutePath(once), once);
    // The search starts with a slash and ignores what comes before, since the working folder
    // differs between runs.
    EXPECT_NE(once.find("/bundle/Data/mainData"), std::string::npos);
    SetBaseDirectory(saved);
}

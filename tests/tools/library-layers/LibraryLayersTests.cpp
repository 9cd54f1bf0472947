// The layering check on small trees: a CMake file per library, sources with
// their includes, and the graph file the configuration would write.

#include "tools/library-layers/FolderCheck.h"
#include "tools/library-layers/IncludeCheck.h"
#include "tools/library-layers/LayerCheck.h"
#include "tools/library-layers/LibraryGraph.h"
#include "tools/library-layers/PublicShare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
// Each test builds a source tree in a temporary folder of its own and gathers the graph file's
// text in m_Graph. The tools see that text only once it is written to build/library-graph.txt, by
// Check, CheckFolderTree or the test itself. Libraries and front doors add up, so a second check
// in a test sees the earlier ones too.
class LibraryLayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char folder[] = "/tmp/orrex-library-layers-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Root = folder;
    }
    void TearDown() override { fs::remove_all(m_Root); }

    void Write(const std::string& path, const std::string& text)
    {
        // An ofstream doesn't create folders, so they come first. The stream is a temporary that
        // closes at the end of its statement, which puts the text on disk before a check reads it.
        // Writing a path again replaces its content.
        fs::create_directories(fs::path(m_Root / path).parent_path());
        std::ofstream(m_Root / path) << text;
    }

    // A library in folder with its links and sources; the sources' text is
    // their includes.
    void AddLibrary(const std::string& name, const std::string& folder, const std::vector<std::string>& links,
                    const std::map<std::string, std::string>& sources)
    {
        // One record a line with tabs between the fields, the kind first. Links name libraries,
        // and sources are relative to the library's folder.
        m_Graph += "library\t" + name + "\t" + folder + "\n";
        for (const std::string& link : links)
            m_Graph += "link\t" + name + "\t" + link + "\n";
        // The map yields sources sorted by name, so their order in the graph doesn't hang on how a
        // test lists them.
        for (const auto& [source, text] : sources)
        {
            m_Graph += "source\t" + name + "\t" + source + "\n";
            // A source may begin with "../" to lie outside the library's folder, which several
            // tests rely on.
            Write(folder + "/" + source, text);
        }
    }

    // A header of library's front door.
    void Public(const std::string& name, const std::string& header) { m_Graph += "public\t" + name + "\t" + header + "\n"; }

    // Runs the layer check end to end and returns its problems, empty when the tree passes. The
    // CMake files' links are added to the configured graph before the check, so a link found in
    // either place counts.
    std::vector<std::string> Check(const std::string& allowList = "")
    {
        Write("build/library-graph.txt", m_Graph);
        // CMake keeps this file at the top of a build folder, so an empty one makes build/ look
        // like a configured one.
        Write("build/CMakeCache.txt", "");
        Write("allowed.txt", allowList);
        LibraryGraph graph;
        std::string error;
        // An EXPECT, because this function returns a value; the check still runs after a failure,
        // but the test is already marked as failed.
        EXPECT_TRUE(ReadConfiguredGraph((m_Root / "build/library-graph.txt").string(), m_Root.string(), &graph, &error)) << error;
        AddLinksOfCMakeFiles(m_Root.string(), &graph);
        std::vector<AllowedEdge> allowed;
        EXPECT_TRUE(ReadAllowList((m_Root / "allowed.txt").string(), graph, &allowed, &error)) << error;
        return CheckLayers(m_Root.string(), graph, allowed);
    }

    // The folder check works from the configured graph and the files alone: it takes no allow
    // list, and links in CMake files are not added.
    std::vector<std::string> CheckFolderTree()
    {
        Write("build/library-graph.txt", m_Graph);
        Write("build/CMakeCache.txt", "");
        LibraryGraph graph;
        std::string error;
        EXPECT_TRUE(ReadConfiguredGraph((m_Root / "build/library-graph.txt").string(), m_Root.string(), &graph, &error)) << error;
        return CheckFolders(m_Root.string(), graph);
    }

    fs::path m_Root;
    // A test can save this text and put it back to drop a library again. That leaves the library's
    // files on disk.
    std::string m_Graph;
};

// Lets a test compare a whole list of problems at once, and a failure then prints them all. No
// problems give "", and each problem ends in a newline that the expected text must have too.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
}

TEST_F(LibraryLayersTest, LayeredLibrariesPassAndACycleIsNamedWithItsPath)
{
    AddLibrary("Core", "Core", {}, {{"Core.cpp", "#include \"Core.h\"\n"}, {"Core.h", ""}});
    AddLibrary("Device", "Device", {"Core"}, {{"Device.cpp", "#include \"Core/Core.h\"\n"}});
    AddLibrary("Scene", "Scene", {"Device"}, {{"Scene.cpp", "#include \"Core/Core.h\"\n#include \"Device/Device.h\"\n"}});
    // Device.h is in no source line of the graph, unlike Core.h, which Core lists.
    Write("Device/Device.h", "");
    Public("Core", "Core/Core.h");
    Public("Device", "Device/Device.h");
    // Scene links Device alone, so its include of Core/Core.h passes through Device's link to
    // Core.
    EXPECT_EQ("", Joined(Check()));

    // Core reaching up to Scene closes Core -> Scene -> Device -> Core.
    m_Graph += "link\tCore\tScene\n";
    std::vector<std::string> problems = Check();
    ASSERT_EQ(1u, problems.size()) << Joined(problems);
    EXPECT_EQ("link cycle of 3 libraries (Core Device Scene): Core -> Scene -> Device -> Core", problems[0]);
}

TEST_F(LibraryLayersTest, ALateLinkInAnyBranchOfACMakeFileCounts)
{
    AddLibrary("Shaders", "Shaders", {}, {{"Shaders.cpp", ""}});
    AddLibrary("Texture", "Texture", {"Shaders"}, {{"Texture.cpp", ""}});
    // The graph file has just Texture -> Shaders. The way back stands in Texture's CMake file,
    // inside an if() and a generator expression, and names its targets with the orrex_ prefix that
    // the graph leaves out. The comment's orrex_Missing and the test target must add nothing, or
    // there would be more than the one problem.
    Write("Texture/CMakeLists.txt",
          "if(SOME_OPTION)\n"
          "  # target_link_libraries(orrex_Texture PUBLIC orrex_Missing) in a comment is no link\n"
          "  target_link_libraries(orrex_Shaders PUBLIC $<$<BOOL:${X}>:orrex_Texture>)\n"
          "endif()\n"
          "target_link_libraries(test_orrex_Texture PRIVATE orrex_Texture)\n");
    std::vector<std::string> problems = Check();
    ASSERT_EQ(1u, problems.size()) << Joined(problems);
    EXPECT_EQ("link cycle of 2 libraries (Shaders Texture): Shaders -> Texture -> Shaders", problems[0]);
}

TEST_F(LibraryLayersTest, AnIncludeMustReachALibraryDependedOnDirectlyOrThroughOthers)
{
    AddLibrary("Core", "Core", {}, {{"Core.cpp", ""}});
    AddLibrary("Device", "Device", {"Core"}, {{"Device.cpp", ""}});
    // Scene reaches Core in two steps, over Device, so this include is allowed.
    AddLibrary("Scene", "Scene", {"Device"}, {{"Scene.cpp", "#include \"Core/Core.h\"\n"}});
    // Core's header, owned through its folder, reaches up to Scene; the
    // include of an unknown or system header is not the tree's.
    Write("Core/Core.h", "#include \"Scene/SceneTypes.h\"\n#include \"generated.h\"\n#include <vector>\n");
    Write("Scene/SceneTypes.h", "");
    Public("Core", "Core/Core.h");
    std::vector<std::string> problems = Check();
    ASSERT_EQ(1u, problems.size()) << Joined(problems);
    // The count is 1 because neither generated.h nor <vector> adds to it. SceneTypes.h isn't in
    // Scene's front door either, yet the missing dependency is the one problem reported for the
    // pair.
    EXPECT_EQ("Core includes Scene without depending on it (1 includes, first Core/Core.h -> Scene/SceneTypes.h)", problems[0]);
}

TEST_F(LibraryLayersTest, AHeaderBelongsToItsListingItsSourceOrTheLowestLibraryOfItsFolder)
{
    AddLibrary("Image", "Graphics", {}, {{"Image.cpp", ""}});
    // Texture lists Formats.h, which makes it Texture's even though Image shares the folder and
    // Image.h includes it.
    AddLibrary("Texture", "Graphics", {"Image"}, {{"Texture.cpp", "#include \"Image.h\"\n#include \"Formats.h\"\n"}, {"Formats.h", ""}});
    AddLibrary("Mesh", "Mesh", {"Image"}, {{"Mesh.cpp", "#include \"Graphics/Image.h\"\n#include \"Graphics/Texture.h\"\n#include \"Graphics/Shared.h\"\n"}});
    Write("Graphics/Image.h", "#include \"Formats.h\"\n");
    // No library lists Texture.h; it goes to Texture because Texture.cpp has the same name.
    Write("Graphics/Texture.h", "");
    Write("Graphics/Shared.h", "");
    // Nothing lists Loose.h and no source shares its name, so it falls to the folder's lowest
    // library. That is Image, since Texture links Image.
    Write("Graphics/Loose.h", "");
    Public("Image", "Graphics/Image.h");
    Public("Image", "Graphics/Shared.h");
    std::vector<std::string> problems = Check();
    // Mesh links Image, so its includes of Image.h and Shared.h, both in Image's front door, pass.
    // Texture.h is the one that fails, as Mesh has no way to Texture.
    ASSERT_EQ(3u, problems.size()) << Joined(problems);
    EXPECT_EQ("Image includes Texture without depending on it (1 includes, first Graphics/Image.h -> Graphics/Formats.h)", problems[0]);
    EXPECT_EQ("Mesh includes Texture without depending on it (1 includes, first Mesh/Mesh.cpp -> Graphics/Texture.h)", problems[1]);
    EXPECT_EQ("folder Graphics holds sources of 2 libraries (Image Texture): give each library a folder of its own", problems[2]);

    // A folder-mate below neither leaves the folder without a lowest library
    // for the header no library lists.
    AddLibrary("Probes", "Graphics", {}, {{"Probes.cpp", ""}});
    // Probes neither links the others nor is linked by them, so none of the three lies below the
    // rest and Loose.h has no owner. Shared.h isn't named, because its public line already gives
    // it to Image. The header's problem comes first and the folder's last.
    problems = Check();
    ASSERT_EQ(4u, problems.size()) << Joined(problems);
    EXPECT_EQ("header of no one library, list it in the SOURCES of its own: Graphics/Loose.h: Image Probes Texture", problems[0]);
    EXPECT_EQ("folder Graphics holds sources of 3 libraries (Image Probes Texture): give each library a folder of its own", problems[3]);
}

TEST_F(LibraryLayersTest, AnotherLibraryIncludesOnlyTheHeadersOfItsFrontDoor)
{
    AddLibrary("Image", "Image", {}, {{"Image.cpp", "#include \"Image.h\"\n#include \"Decoder.h\"\n"}});
    AddLibrary("Texture", "Texture", {"Image"},
               {{"Texture.cpp", "#include \"Image/Image.h\"\n#include \"Image/Decoder.h\"\n"},
                {"Upload.cpp", "#include \"Image/Decoder.h\"\n#include \"Texture.h\"\n"}});
    // Mesh doesn't link Image itself but gets to it over Texture, and Image.h is in the front
    // door.
    AddLibrary("Mesh", "Mesh", {"Texture"}, {{"Mesh.cpp", "#include \"Image/Image.h\"\n"}});
    Write("Image/Image.h", "");
    Write("Image/Decoder.h", "");
    Write("Texture/Texture.h", "");
    Public("Image", "Image/Image.h");
    // The library's own includes of its private header and an include
    // through a library linked on the way up pass; the other library's pair
    // is named once, with its count.
    std::vector<std::string> problems = Check();
    ASSERT_EQ(1u, problems.size()) << Joined(problems);
    // The count of 2 is Decoder.h from Texture.cpp and from Upload.cpp; Image.h is public and
    // Texture.h is Texture's own.
    EXPECT_EQ("Texture includes private headers of Image (2 includes, first Texture/Texture.cpp -> Image/Decoder.h): "
              "include its public headers or add to them",
              problems[0]);

    // The new line joins the graph text already there, so the same tree passes once Decoder.h is
    // in the front door.
    Public("Image", "Image/Decoder.h");
    EXPECT_EQ("", Joined(Check()));
}

TEST_F(LibraryLayersTest, AFolderFeedsOneLibraryAndGeneratedSourcesAreNotTheTreesFolders)
{
    // The second source resolves to Memory/Allocator.cpp, so Core has sources in two folders.
    AddLibrary("Core", "Core", {}, {{"Threads.cpp", ""}, {"../Memory/Allocator.cpp", ""}});
    AddLibrary("Bindings", "Bindings", {"Core"}, {{"Bindings.cpp", ""}, {"../build/Generated/Calls.gen.cpp", ""}});
    AddLibrary("Audio", "Audio", {"Core"}, {{"Audio.cpp", ""}, {"../build/Generated/Audio.gen.cpp", ""}});
    // One library over two folders passes; two libraries sharing the build
    // folder's generated sources do too.
    EXPECT_EQ("", Joined(Check()));

    // Memory now holds Core's Allocator.cpp beside Jobs.cpp. What counts is where a source lies,
    // not which folder the library was declared with.
    AddLibrary("Jobs", "Memory", {"Core"}, {{"Jobs.cpp", ""}});
    EXPECT_EQ("folder Memory holds sources of 2 libraries (Core Jobs): give each library a folder of its own\n", Joined(Check()));
}

TEST_F(LibraryLayersTest, TheAllowListLetsANamedEdgePassAndFailsOnceItAllowsNothing)
{
    AddLibrary("Base", "Base", {"Graphics"}, {{"Base.cpp", "#include \"Mono/Mono.h\"\n"}});
    AddLibrary("Graphics", "Graphics", {"Base"}, {{"Graphics.cpp", ""}});
    AddLibrary("Mono", "Mono", {}, {{"Mono.cpp", ""}});
    Write("Mono/Mono.h", "");
    // Without an allow list there are two problems: the cycle between Base and Graphics, and
    // Base's include of Mono, which it doesn't link. The list below clears one with each of its
    // entries.
    EXPECT_EQ(2u, Check().size());
    EXPECT_EQ("", Joined(Check("# the walk of a transform's children\n"
                               "link Base Graphics: Transform's child walk\n"
                               "include Base Mono: scripts of a game object\n")));

    // Allowing the other edge of the cycle breaks it as well; an entry that
    // allows nothing, because the include is gone or the link never was, fails.
    Write("Base/Base.cpp", "");
    EXPECT_EQ("allow-list line 2 (include Base Mono) allows nothing any more: remove it\n"
              "allow-list line 3 (link Mono Base) allows nothing any more: remove it\n",
              Joined(Check("link Graphics Base: Transform's child walk\n"
                           "include Base Mono: scripts of a game object\n"
                           "link Mono Base: never linked\n")));
}

TEST_F(LibraryLayersTest, AnAllowListEntryNeedsItsReasonAndKnownLibraries)
{
    AddLibrary("Base", "Base", {}, {{"Base.cpp", ""}});
    Write("build/library-graph.txt", m_Graph);
    LibraryGraph graph;
    std::string error;
    // The entries are checked against this graph's libraries. It has only Base, so "Base Base"
    // gets past the names and fails for its reason, while "Other" is unknown.
    ASSERT_TRUE(ReadConfiguredGraph((m_Root / "build/library-graph.txt").string(), m_Root.string(), &graph, &error));
    struct Case
    {
        const char* name;
        const char* line;
        const char* error;
    };
    // Spaces after the ':' are no reason, so the second case gets the same message as an entry
    // without a ':'.
    const Case cases[] = {
        {"no reason", "link Base Base\n", "an entry needs its reason after a ':'"},
        {"empty reason", "include Base Base:  \n", "an entry needs its reason after a ':'"},
        {"other kind", "uses Base Base: why\n", "expected \"link A B: reason\" or \"include A B: reason\""},
        {"unknown library", "link Base Other: why\n", "no library Other"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Write("allowed.txt", std::string("# comment\n\n") + c.line);
        std::vector<AllowedEdge> allowed;
        EXPECT_FALSE(ReadAllowList((m_Root / "allowed.txt").string(), graph, &allowed, &error));
        EXPECT_EQ((m_Root / "allowed.txt").string() + ":3: " + c.error, error);
    }
}

TEST_F(LibraryLayersTest, EachLibraryIsOneFolderThatHoldsNoOther)
{
    // Runtime's folders, one library each, and the binding areas inside
    // their wing; generated sources in the build folder are no one's folder.
    AddLibrary("Math", "Runtime/Math", {}, {{"Vector3.cpp", ""}, {"Vector3.h", ""}});
    // Flare/Flare.cpp lies in a subfolder of Camera's own folder, which is allowed because no
    // other library has that subfolder.
    AddLibrary("Camera", "Runtime/Camera", {"Math"}, {{"Camera.cpp", "#include \"Runtime/Math/Vector3.h\"\n"}, {"Flare/Flare.cpp", ""}});
    // Three steps up from Runtime/Export/camera is the tree's root, so the second source resolves
    // to build/Gen/Camera.gen.cpp.
    AddLibrary("BindingsCamera", "Runtime/Export/camera", {"Camera"}, {{"CameraBindings.cpp", ""}, {"../../../build/Gen/Camera.gen.cpp", ""}});
    AddLibrary("Export", "Runtime/Export", {"BindingsCamera"}, {{"Registration.cpp", ""}});
    EXPECT_EQ("", Joined(CheckFolderTree()));

    struct Case
    {
        const char* name;
        const char* folder;
        const char* source;
        const char* problem;
    };
    // Each case adds one library, Projector, to the tree that has just passed, so the single
    // problem expected comes from its place alone. The first two differ in who has the outer
    // folder: Camera has Runtime/Camera, no library has Runtime/Filters. The last resolves
    // "../Allocator/Arena.cpp" against Runtime/Projector, giving Runtime/Allocator/Arena.cpp.
    const Case cases[] = {
        {"a library inside another's folder", "Runtime/Camera/Projector", "Projector.cpp",
         "folder Runtime/Camera of Camera holds the folders of 1 other libraries (Projector in Runtime/Camera/Projector): "
         "give each a folder of its own beside it"},
        {"a folder of libraries that is none's", "Runtime/Filters/Projector", "Projector.cpp",
         "folder Runtime/Filters is no library's but holds the folders of 1 libraries (Projector): give each a folder of its own in Runtime/"},
        {"a program's folder that holds a library, outside Runtime", "tools/projector-tool/Projector", "Projector.cpp",
         "folder tools/projector-tool is no library's but holds the folders of 1 libraries (Projector): give each a folder of its own in tools/"},
        {"sources outside the library's folder", "Runtime/Projector", "../Allocator/Arena.cpp",
         "library Projector has 1 sources outside its folder Runtime/Projector (first Runtime/Allocator/Arena.cpp): "
         "keep a library's sources in its own folder"},
    };
    std::string graph = m_Graph;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Takes the previous case's Projector out of the graph, or its problem would be reported
        // again. Its files stay on disk, but without a graph line they add no problem.
        m_Graph = graph;
        AddLibrary("Projector", c.folder, {"Camera"}, {{c.source, ""}});
        EXPECT_EQ(std::string(c.problem) + "\n", Joined(CheckFolderTree()));
    }
}

TEST_F(LibraryLayersTest, NoIncludeRunsUpFromOneOfRuntimesFoldersToAHigherOne)
{
    // Particles (layer 3) in the Kernels' folder (layer 1) includes the
    // player (layer 2): drawn by folder, the include runs upward. The
    // player's include of the kernels runs down, as does everything once
    // the particles have a folder of their own.
    AddLibrary("Kernels", "Runtime/Filters/Kernels", {}, {{"Blur.cpp", ""}, {"Blur.h", ""}});
    AddLibrary("Player", "Runtime/Player", {"Kernels"}, {{"Player.cpp", "#include \"Runtime/Filters/Kernels/Blur.h\"\n"}, {"Player.h", ""}});
    std::string graph = m_Graph;
    AddLibrary("Particles", "Runtime/Filters/Particles", {"Player"},
               {{"Emitter.cpp", "#include \"Runtime/Player/Player.h\"\n#include \"../Kernels/Blur.h\"\n"}});
    std::vector<std::string> problems = CheckFolderTree();
    ASSERT_EQ(2u, problems.size()) << Joined(problems);
    // Runtime/Filters counts as layer 1, after Kernels, although Particles inside it is layer 3.
    // The include of ../Kernels/Blur.h stays within Runtime/Filters and so isn't in the count of
    // 1.
    EXPECT_EQ("upward include from folder Runtime/Filters (layer 1, of Kernels) to Runtime/Player (layer 2, of Player): "
              "1 includes, first Runtime/Filters/Particles/Emitter.cpp (Particles, layer 3) -> Runtime/Player/Player.h",
              problems[1]);

    // Going back to the saved graph drops the Particles library, and the next line removes its
    // files, which the graph text has no hold on.
    m_Graph = graph;
    fs::remove_all(m_Root / "Runtime/Filters/Particles");
    AddLibrary("Particles", "Runtime/Particles", {"Player"}, {{"Emitter.cpp", "#include \"Runtime/Player/Player.h\"\n"}});
    // From a folder of its own, Particles at layer 3 includes Player at layer 2, which runs down.
    // What remains is Kernels, still alone inside a folder that is no library's.
    EXPECT_EQ("folder Runtime/Filters is no library's but holds the folders of 1 libraries (Kernels): give each a folder of its own in Runtime/\n",
              Joined(CheckFolderTree()));
}

TEST_F(LibraryLayersTest, APublicHeaderIsNeededByAnotherLibraryOrAToolNotByTestsAlone)
{
    // Core's door: Core.h is another library's include, CoreTypes.h only
    // Core.h's; tests see the source root, so Tested.h needs no door, and
    // Lonely.h is no one's include at all.
    AddLibrary("Core", "Core", {}, {{"Core.cpp", "#include \"Lonely.h\"\n"}, {"Core.h", "#include \"Core/CoreTypes.h\"\n"}, {"CoreTypes.h", ""},
                                    {"Tested.h", ""}, {"Lonely.h", ""}, {"Private.h", ""}});
    AddLibrary("Device", "Device", {"Core"}, {{"Device.cpp", "#include \"Core/Core.h\"\n"}});
    // Private.h is left out on purpose: it counts among Core's headers but not among the public
    // ones.
    for (const char* header : {"Core/Core.h", "Core/CoreTypes.h", "Core/Tested.h", "Core/Lonely.h"})
        Public("Core", header);
    // The graph has no line for this file, so it belongs to no library; its includes count as uses
    // by tests.
    Write("tests/Core/CoreTests.cpp", "#include \"Core/Tested.h\"\n#include \"Core/Private.h\"\n");
    Write("build/library-graph.txt", m_Graph);
    LibraryGraph graph;
    std::string error;
    ASSERT_TRUE(ReadConfiguredGraph((m_Root / "build/library-graph.txt").string(), m_Root.string(), &graph, &error)) << error;
    std::vector<PublicShare> shares = PublicShares(m_Root.string(), graph, OwnFiles(m_Root.string(), graph));
    // Device lists no headers and gets no entry.
    ASSERT_EQ(1u, shares.size());
    EXPECT_EQ("Core", shares[0].library);
    // Core.h, CoreTypes.h, Tested.h, Lonely.h and Private.h make 5, and all but Private.h are
    // public.
    EXPECT_EQ(5, shares[0].headers);
    EXPECT_EQ(4, shares[0].publicHeaders);
    // Core.cpp does include Lonely.h, but a library's own source doesn't make a header worth a
    // place in its front door.
    EXPECT_EQ(std::vector<std::string>{"Core/Lonely.h"}, shares[0].unused);
    EXPECT_EQ(std::vector<std::string>{"Core/Tested.h"}, shares[0].testsOnly);
    // CoreTypes.h is kept apart from the unused ones: Core.h, which Device includes, pulls it in,
    // and the entry names that header.
    EXPECT_EQ(std::vector<std::string>{"Core/CoreTypes.h (by Core/Core.h)"}, shares[0].throughPublic);
}

TEST_F(LibraryLayersTest, APrivateHeaderReachedByARelativePathIsNamedWithItsLine)
{
    // The compiler finds "../GfxDevice/Batch.h" beside Camera.cpp, past the
    // front doors; a public header so reached, an own header and a
    // generated source's include pass.
    AddLibrary("GfxDevice", "Runtime/GfxDevice", {}, {{"Batch.cpp", ""}, {"Batch.h", ""}, {"GfxDevice.h", ""}});
    Public("GfxDevice", "Runtime/GfxDevice/GfxDevice.h");
    AddLibrary("Camera", "Runtime/Camera", {"GfxDevice"},
               {{"Camera.cpp", "#include \"Camera.h\"\n#include \"../GfxDevice/GfxDevice.h\"\n\n#include \"../GfxDevice/Batch.h\"\n"},
                {"Camera.h", ""},
                {"../../build/Gen/Camera.gen.cpp", "#include \"../../Runtime/GfxDevice/Batch.h\"\n"}});
    Write("build/library-graph.txt", m_Graph);
    Write("build/CMakeCache.txt", "");
    LibraryGraph graph;
    std::string error;
    ASSERT_TRUE(ReadConfiguredGraph((m_Root / "build/library-graph.txt").string(), m_Root.string(), &graph, &error)) << error;
    // The message quotes the include as written and then the path it resolves to from the root.
    // The generated source reaches the same Batch.h by a relative path, yet adds no second line.
    EXPECT_EQ("Runtime/Camera/Camera.cpp:4: \"../GfxDevice/Batch.h\" reaches Runtime/GfxDevice/Batch.h, a private header of GfxDevice, "
              "by a relative path: include a header of its front door\n",
              Joined(RelativePrivateIncludes(m_Root.string(), graph, OwnFiles(m_Root.string(), graph))));
}

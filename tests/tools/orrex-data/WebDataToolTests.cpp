// `orrex-data pack` and the web-data side of `orrex-data dump`, run as the
// command line runs them.

#include "tools/data-builder/DataToolCommand.h"
#include "tools/web-data-writer/WebDataWriter.h"

#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
struct CommandResult
{
    // The tests expect 0 for success, 2 for arguments the tool cannot accept and 1 when
    // well-formed arguments lead to work that fails.
    int status;
    // What the tool wrote to the stream it was given. Text sent to stderr is not in here, so a
    // test that needs it captures stderr itself.
    std::string out;
};

// Runs the command in this process. The argv entries point into arguments, so those strings have
// to stay alive and unchanged until the call returns.
CommandResult RunTool(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv = {"orrex-data"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    FILE* out = std::tmpfile();
    const int status = RunDataToolCommand(int(argv.size()), argv.data(), out);
    std::fflush(out);
    // The same stream is now read after being written, and C requires a flush or a reposition
    // between the two.
    std::rewind(out);
    std::string text;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), out)) != 0)
        text.append(buffer, read);
    std::fclose(out);
    return {status, text};
}

// A file that cannot be opened gives an empty vector, so a missing file shows up as a size of 0.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a caller reads it back.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Repeatable filler of 23 consecutive character values. The i / 97 term shifts the cycle as it
// goes: with 'a', indexes 0, 1 and 2 give a, h and o, and index 97 gives n where the plain cycle
// would give m.
std::string Filled(size_t size, char first)
{
    std::string text(size, first);
    for (size_t i = 0; i < size; ++i)
        text[i] = char(first + (i * 7 + i / 97) % 23);
    return text;
}

class WebDataToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.Write("in/zeta.bin", Filled(200000, 'a'));
        m_Folder.Write("in/alpha.txt", "hello");
        m_Folder.Write("in/CustomAssetBundle-main", Filled(70000, 'k'));
        m_Folder.Write("in/sub/ignored", "not packed");
    }
    // A failed status does not stop the function, so parse still runs. Output that is not JSON
    // makes it throw, which fails the test.
    nlohmann::json Dump(const std::string& file)
    {
        const CommandResult result = RunTool({"dump", file});
        EXPECT_EQ(result.status, 0);
        return nlohmann::json::parse(result.out);
    }

    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(WebDataToolTest, PackThenDumpListsTheFolderMainFileFirst)
{
    const std::string packed = m_Folder / "out.orrex3d";
    ASSERT_EQ(RunTool({"pack", m_Folder / "in", packed}).status, 0);
    const nlohmann::json dump = Dump(packed);
    // A const json cannot add a missing key on lookup, so each key named here has to exist in the
    // dump.
    const nlohmann::json& web = dump["webData"];
    EXPECT_EQ(web["signature"], "OrrexWeb");
    EXPECT_EQ(web["formatVersion"], 3);
    EXPECT_EQ(web["playerVersion"], "3.x.x");
    EXPECT_EQ(web["engineVersion"], "3.5.7f6");
    EXPECT_EQ(web["levelsNeeded"], 1);
    EXPECT_EQ(web["completeFileSize"], ReadFile(packed).size());
    const nlohmann::json& directory = dump["directory"];
    ASSERT_EQ(directory.size(), 3u);
    EXPECT_EQ(directory[0]["name"], "CustomAssetBundle-main");
    EXPECT_EQ(directory[1]["name"], "alpha.txt");
    EXPECT_EQ(directory[2]["name"], "zeta.bin");
    EXPECT_EQ(directory[2]["size"], 200000);
    // zeta.bin is the last entry, so its offset plus its size is the end of the decoded block.
    const uint32_t end = directory[2]["offset"].get<uint32_t>() + 200000;
    EXPECT_EQ(web["decodedSize"], end);
    ASSERT_EQ(web["levels"].size(), 1u);
    EXPECT_EQ(web["levels"][0]["decodedBytes"], end);
    EXPECT_LE(web["levels"][0]["dataBytes"].get<uint32_t>(), ReadFile(packed).size() - web["headerSize"].get<uint32_t>());
}

TEST_F(WebDataToolTest, PackOptionsShapeTheHeader)
{
    const std::string packed = m_Folder / "raw.orrex3d";
    // The level counts are cumulative: the first level covers one file and the second all three,
    // which is why the second level's decodedBytes equals decodedSize below.
    ASSERT_EQ(RunTool({"pack", m_Folder / "in", packed, "--uncompressed", "--format-version", "2", "--levels-needed", "1",
                   "--level-files", "1,3"})
                  .status,
              0);
    // Taken by value because Dump returns a temporary; a reference into it would dangle after this
    // statement.
    const nlohmann::json web = Dump(packed)["webData"];
    EXPECT_EQ(web["signature"], "OrrexRaw");
    EXPECT_EQ(web["formatVersion"], 2);
    EXPECT_EQ(web["levelsNeeded"], 1);
    ASSERT_EQ(web["levels"].size(), 2u);
    EXPECT_EQ(web["levels"][0]["dataBytes"], web["levels"][0]["decodedBytes"]) << "stored: the same bytes";
    EXPECT_EQ(web["levels"][1]["decodedBytes"], web["decodedSize"]);

    // These fail on the arguments alone: no output path, a format version of 0, an empty entry in
    // the level list and an unknown option.
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"pack", m_Folder / "in"},
             {"pack", m_Folder / "in", packed, "--format-version", "0"},
             {"pack", m_Folder / "in", packed, "--level-files", "1,,2"},
             {"pack", m_Folder / "in", packed, "--bogus"}})
        EXPECT_EQ(RunTool(wrong).status, 2);
    EXPECT_EQ(RunTool({"pack", m_Folder / "in", packed, "--level-files", "4"}).status, 1) << "only three files";
    EXPECT_EQ(RunTool({"pack", m_Folder / "missing", packed}).status, 1);
}

TEST_F(WebDataToolTest, AFileFromAnIndependentLzmaWriterDumpsTheSame)
{
    if (std::system("xz --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xz is not installed (xz-utils)";
    const std::string packed = m_Folder / "ours.orrex3d";
    ASSERT_EQ(RunTool({"pack", m_Folder / "in", packed}).status, 0);
    const std::string stored = m_Folder / "stored.orrex3d";
    ASSERT_EQ(RunTool({"pack", m_Folder / "in", stored, "--uncompressed"}).status, 0);

    // xz compresses the decoded data block; its unknown size is filled in.
    const std::vector<uint8_t> storedBytes = ReadFile(stored);
    const uint32_t headerSize = Dump(stored)["webData"]["headerSize"];
    // In an uncompressed file, what follows the header is the decoded block itself, which is what
    // xz needs as input.
    WriteFile(m_Folder / "block", std::vector<uint8_t>(storedBytes.begin() + headerSize, storedBytes.end()));
    ASSERT_EQ(std::system(("xz --format=lzma -6 -c '" + (m_Folder / "block") + "' > '" + (m_Folder / "block.lzma") + "'").c_str()), 0);
    std::vector<uint8_t> lzma = ReadFile(m_Folder / "block.lzma");
    ASSERT_GT(lzma.size(), 13u);
    const uint64_t size = storedBytes.size() - headerSize;
    // An .lzma header is 13 bytes: one of properties, four of dictionary size and eight of decoded
    // size, low byte first. A size of 0x41EB5 is stored as B5 1E 04 and five zeros.
    for (int i = 0; i < 8; ++i)
        lzma[5 + size_t(i)] = uint8_t(size >> (8 * i));

    // Our header with the compressed signature over xz's block.
    const std::vector<uint8_t> packedBytes = ReadFile(packed);
    const uint32_t packedHeaderSize = Dump(packed)["webData"]["headerSize"];
    // The header is copied as it is and not adjusted to the length of xz's block, so only the
    // directory and the decoded size are compared.
    std::vector<uint8_t> theirs(packedBytes.begin(), packedBytes.begin() + packedHeaderSize);
    theirs.insert(theirs.end(), lzma.begin(), lzma.end());
    WriteFile(m_Folder / "theirs.orrex3d", theirs);

    const nlohmann::json ours = Dump(packed);
    const nlohmann::json independent = Dump(m_Folder / "theirs.orrex3d");
    EXPECT_EQ(independent["directory"], ours["directory"]);
    EXPECT_EQ(independent["webData"]["decodedSize"], ours["webData"]["decodedSize"]);
}

TEST_F(WebDataToolTest, AFileTheEngineRefusesFailsWithTheEnginesLine)
{
    const std::string packed = m_Folder / "out.orrex3d";
    ASSERT_EQ(RunTool({"pack", m_Folder / "in", packed}).status, 0);
    std::vector<uint8_t> bytes = ReadFile(packed);
    // The header stays whole while the file becomes 100 bytes shorter than it was packed.
    bytes.resize(bytes.size() - 100);
    WriteFile(m_Folder / "cut.orrex3d", bytes);
    testing::internal::CaptureStderr();
    const CommandResult result = RunTool({"dump", m_Folder / "cut.orrex3d"});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(errors.find("Bad file length."), std::string::npos) << errors;
}

// "orrex-data shader": the command line in-process, its JSON and exit status.
#include "tools/data-builder/DataToolCommand.h"
#include "External/shaderlang/ShaderLang.h"
#include "tools/data-builder/TypeTreeJSON.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// What one run gives back: the exit status and the text written to the output stream. Messages on
// stderr are not part of it.
struct CommandResult
{
    int status;
    std::string output;
};

class ShaderCommandTest : public testing::Test
{
protected:
    // Removes the shader files of the test and releases what the shader language library holds.
    // The command runs inside the test process, so no process exit does that between tests.
    void TearDown() override
    {
        for (const std::string& path : m_Files)
            std::remove(path.c_str());
        CleanupShaderLang();
    }

    // Writes the text to a new file of its own and returns the path. The path is also remembered,
    // so that TearDown deletes the file even when the test fails.
    std::string WriteShader(const std::string& text)
    {
        // An array and not a pointer to the literal, because mkstemp writes the chosen name over
        // the X characters.
        char path[] = "/tmp/orrex-shader-XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ((ssize_t)text.size(), write(fd, text.data(), text.size()));
        close(fd);
        m_Files.push_back(path);
        return path;
    }

    // Runs the command as a shell would, but in this process. The arguments are taken by value
    // because the program name is put in front of them, where a command line has it.
    static CommandResult Run(std::vector<const char*> args)
    {
        args.insert(args.begin(), "orrex-data");
        // A file from tmpfile has no name to clean up and vanishes when it is closed.
        FILE* out = std::tmpfile();
        // Messages from runs that are meant to fail are caught and dropped, which keeps them out
        // of the test log. The capture has to end before the next run, as only one can be active
        // at a time.
        testing::internal::CaptureStderr();
        int status = RunDataToolCommand((int)args.size(), args.data(), out);
        testing::internal::GetCapturedStderr();
        std::string output;
        // The command leaves the position at the end of what it wrote, so without this the loop
        // below would read nothing.
        std::rewind(out);
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof(buffer), out)) > 0)
            output.append(buffer, read);
        std::fclose(out);
        return {status, output};
    }

    std::vector<std::string> m_Files;
};
} // namespace

TEST_F(ShaderCommandTest, PrintsTheErrorShader)
{
    std::string path = WriteShader("Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull "
                                   "Off SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\t \n}");
    CommandResult result = Run({"shader", path.c_str()});
    ASSERT_EQ(0, result.status);
    DataJSON json = DataJSON::parse(result.output);
    EXPECT_EQ("Default", json["name"]);
    ASSERT_EQ(1u, json["subShaders"].size());
    const DataJSON& subShader = json["subShaders"][0];
    EXPECT_EQ("True", subShader["tags"]["ForceSupported"]);
    const DataJSON& pass = subShader["passes"][0];
    // Cull Off is stored as 0.
    EXPECT_EQ(0, pass["state"]["cull"]);
    // The shader has a single combine with no separate alpha part, so colour and alpha get the
    // same combiner.
    EXPECT_EQ(0x01020000, pass["stages"][0]["colorCombiner"]);
    EXPECT_EQ(0x01020000, pass["stages"][0]["alphaCombiner"]);
    EXPECT_EQ(DataJSON::parse("[1, 0, 1, 1]"), pass["stages"][0]["constantColor"]);
    EXPECT_TRUE(json["messages"].empty());
}

TEST_F(ShaderCommandTest, PrintsMaskAndBlendFactors)
{
    std::string path =
        WriteShader("Shader \"T\" { SubShader { Pass { ColorMask RGB Blend SrcAlpha OneMinusSrcAlpha } } }");
    CommandResult result = Run({"shader", path.c_str()});
    ASSERT_EQ(0, result.status);
    const DataJSON state = DataJSON::parse(result.output)["subShaders"][0]["passes"][0]["state"];
    // 14 is 8 + 4 + 2: one bit for each of the three channels named, with the lowest bit clear
    // because alpha is not written.
    EXPECT_EQ(14, state["colorMask"]);
    // Blend names two factors and the state holds four. The colour pair 5, 10 is repeated for
    // alpha when no other pair is given.
    EXPECT_EQ(DataJSON::parse("[5, 10, 5, 10]"), state["blend"]);
}

TEST_F(ShaderCommandTest, ErrorsMakeStatusOneAndWrongArgumentsTwo)
{
    // A SubShader without a Pass does not parse. The command still prints JSON in that case, with
    // the messages but without subShaders, so a caller can read the reason from the output and the
    // failure from the status.
    std::string broken = WriteShader("Shader \"Broken\" { SubShader { } }");
    CommandResult result = Run({"shader", broken.c_str()});
    EXPECT_EQ(1, result.status);
    DataJSON json = DataJSON::parse(result.output);
    EXPECT_FALSE(json.contains("subShaders"));
    ASSERT_EQ(1u, json["messages"].size());
    EXPECT_EQ(1, json["messages"][0]["line"]);
    EXPECT_EQ("Parse error: syntax error", json["messages"][0]["message"]);
    EXPECT_EQ(false, json["messages"][0]["warning"]);

    // A warning alone is no error.
    std::string warned = WriteShader("Shader \"W\" {\n#warning mind this\n}");
    EXPECT_EQ(0, Run({"shader", warned.c_str()}).status);

    // Sub-programs are chosen for the platform asked for.
    std::string programs = WriteShader("Shader \"P\" { SubShader { Pass { Program \"vp\" { SubProgram \"opengl \" { "
                                       "\"a\" } SubProgram \"gles \" { \"b\" } } } } }");
    // Takes the first vertex sub-program left in the output, whose source shows which platform's
    // version was kept.
    auto sourceOf = [](const CommandResult& r) {
        return DataJSON::parse(r.output)["subShaders"][0]["passes"][0]["programs"]["vp"][0]["source"];
    };
    // Without the option the gles version is chosen, although the opengl one comes first in the
    // shader, so the choice is made by platform and not by position. Platform 0 selects the other.
    EXPECT_EQ("b", sourceOf(Run({"shader", programs.c_str()})));
    EXPECT_EQ("a", sourceOf(Run({"shader", programs.c_str(), "--platform", "0"})));

    // Status 2 is for a command line that cannot be understood: no file, an option without its
    // value, a value that is no number, or the --level argument. A well-formed command whose file
    // cannot be read gives 1, like a shader with errors.
    EXPECT_EQ(2, Run({"shader"}).status);
    EXPECT_EQ(2, Run({"shader", programs.c_str(), "--platform"}).status);
    EXPECT_EQ(2, Run({"shader", programs.c_str(), "--platform", "eight"}).status);
    EXPECT_EQ(2, Run({"shader", programs.c_str(), "--level", "8"}).status);
    EXPECT_EQ(1, Run({"shader", "/nonexistent/file.shader"}).status);
}

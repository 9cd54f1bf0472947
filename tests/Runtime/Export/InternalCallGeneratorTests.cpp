// The binding generator run on small assemblies of its own: how mirrored
// value types appear in native signatures, and the struct-by-value refusal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
struct GeneratorRun
{
    int status;
    std::string output;
    std::string declarations;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Writes the manifest lines into a fresh folder and runs the generator on
// the assembly with it.
GeneratorRun RunGenerator(const std::string& assembly, const std::string& manifestLines)
{
    char folderTemplate[] = "/tmp/orrex-generator-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    const std::string manifest = folder + "/calls.tsv";
    std::ofstream(manifest) << "# test manifest\n" << manifestLines;
    // OrrexEngine.dll, which the fixtures reference, is found through MONO_PATH.
    const std::string command = std::string("MONO_PATH=") + ORREX_MANAGED_DIR + " " + ORREX_MONO + " " + ORREX_INTERNAL_CALL_GENERATOR + " " + manifest + " " +
                                ORREX_TEST_ASSEMBLY_DIR + "/" + assembly + " " + folder + "/declarations.h " + folder +
                                "/registration.cpp " + folder + "/mirrors.h 2>&1";
    GeneratorRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr)
        run.output += buffer;
    run.status = pipe != nullptr ? pclose(pipe) : -1;
    run.declarations = ReadFile(folder + "/declarations.h");
    std::system(("rm -rf " + folder).c_str());
    return run;
}

TEST(InternalCallGenerator, MirroredStructsCrossAsPointersAndReturnByValue)
{
    const std::string manifest =
        "OrrexGeneratorFixtures.Mirrored::Rotate\tstatic OrrexEngine.Vector3 (ref OrrexEngine.Quaternion, ref OrrexEngine.Vector3, out float)\t"
        "Vector3f (Quaternionf*, Vector3f*, float*)\tRuntime/Math\tOrrexGeneratorFixtures_Mirrored_Rotate\n"
        "OrrexGeneratorFixtures.Mirrored::Compose\tstatic OrrexEngine.Matrix4x4 (ref OrrexEngine.Bounds, out OrrexEngine.Color32, int)\t"
        "Matrix4x4f (AABB*, ColorRGBA32*, int)\tRuntime/Math\tOrrexGeneratorFixtures_Mirrored_Compose\n";
    GeneratorRun run = RunGenerator("OrrexGeneratorMirrored.dll", manifest);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.declarations.find("Vector3f OrrexGeneratorFixtures_Mirrored_Rotate(Quaternionf*, Vector3f*, float*);"),
              std::string::npos)
        << run.declarations;
    EXPECT_NE(run.declarations.find("#include \"mirrors.h\""), std::string::npos) << "the mirrors' headers come along";

    // A native signature that does not follow from the managed one is refused.
    GeneratorRun wrong = RunGenerator("OrrexGeneratorMirrored.dll",
                                      manifest.substr(0, manifest.find('\n') + 1) +
                                          "OrrexGeneratorFixtures.Mirrored::Compose\tstatic OrrexEngine.Matrix4x4 (ref OrrexEngine.Bounds, out OrrexEngine.Color32, int)\t"
                                          "Matrix4x4f* (AABB, ColorRGBA32*, int)\tRuntime/Math\t-\n");
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.output.find("must be 'Matrix4x4f (AABB*, ColorRGBA32*, int)'"), std::string::npos) << wrong.output;
}

TEST(InternalCallGenerator, AStructPassedByValueFailsTheBuild)
{
    GeneratorRun run = RunGenerator(
        "OrrexGeneratorByValue.dll",
        "OrrexGeneratorFixtures.ByValue::Contains\tstatic bool (ref OrrexEngine.Bounds, OrrexEngine.Vector3)\t"
        "MonoBoolean (AABB*, Vector3f)\tRuntime/Geometry\t-\n");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("'OrrexGeneratorFixtures.ByValue::Contains' takes the struct OrrexEngine.Vector3 by value"),
              std::string::npos)
        << run.output;
}
} // namespace

// The binding generator run on small areas and assemblies of its own: how
// mirrored value types appear in native signatures, the rows it refuses (each
// named by file and line), a generated binding the compiler rejects at its
// row, and the C# of generated properties and methods.
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// What one generator run left behind: its status, its printed text and the files read back. A step
// fills only the texts it produces and the others stay empty, so a search in them fails.
struct GeneratorRun
{
    // Starts as a failure, so a run that never happened cannot pass for a success.
    int status = -1;
    std::string output;
    std::string declarations;
    std::string bindings;
    std::string managed;
};

std::string ReadFile(const std::string& path)
{
    // A file that does not exist gives an empty string and no error. The generator's own output,
    // which the tests print on failure, then tells why it was not written.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The command's status and what it printed on both streams.
int Run(const std::string& command, std::string* output)
{
    // popen delivers only the standard output, so the error stream is joined to it; the
    // generator's and the compiler's messages would otherwise be lost.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[512];
    // A line longer than 511 characters arrives in several pieces, which are appended in order and
    // so come out whole.
    while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr)
        *output += buffer;
    // pclose returns the wait status and not the plain exit code, so callers may only compare it
    // with zero. A pipe that could not be opened counts as a failure.
    return pipe != nullptr ? pclose(pipe) : -1;
}

// An area "fixtures" in a fresh folder: the manifest header takes lines 1
// and 2, so the first manifest line is line 3.
class GeneratorArea
{
public:
    // typeLines: the area's NativeTypes.tsv, none when empty.
    explicit GeneratorArea(const std::string& manifestLines, const std::string& typeLines = std::string())
    {
        // mkdtemp writes the unique name over the X characters, so the template has to be a
        // writable array and not a string literal.
        char folderTemplate[] = "/tmp/orrex-generator-XXXXXX";
        m_Folder = mkdtemp(folderTemplate);
        // The folder's name returns, capitalised, in the names of the generated files that Native
        // reads.
        m_Area = m_Folder + "/fixtures";
        std::system(("mkdir -p " + m_Area).c_str());
        // The stream is a temporary and closes at the end of the statement, so the manifest is
        // complete on disk before the generator starts.
        std::ofstream(m_Area + "/InternalCalls.tsv") << "# test manifest\n\n" << manifestLines;
        if (!typeLines.empty())
            std::ofstream(m_Area + "/NativeTypes.tsv") << typeLines;
    }

    // The generated files lie under the same folder and go with it. A copy of the area would share
    // the folder and lose it with the first one destroyed.
    ~GeneratorArea() { std::system(("rm -rf " + m_Folder).c_str()); }

    // Replaces the whole file, so it has to be called before the step that reads the types.
    void WriteTypes(const std::string& lines) const { std::ofstream(m_Area + "/NativeTypes.tsv") << lines; }

    // The generator's errors start with this same path, so tests put it in front of the line
    // number they expect.
    std::string Manifest() const { return m_Area + "/InternalCalls.tsv"; }
    std::string Output() const { return m_Folder + "/out"; }

    // The native step on the assembly, with the math area's mirrors.
    GeneratorRun Native(const std::string& assembly) const
    {
        GeneratorRun run;
        // OrrexEngine.dll, which the fixtures reference, is found through MONO_PATH.
        run.status = Run(std::string("MONO_PATH=") + TestPath(ORREX_MANAGED_DIR) + " " + ORREX_MONO + " " + TestPath(ORREX_INTERNAL_CALL_GENERATOR) +
                             " native " + m_Area + " " + TestPath(ORREX_TEST_ASSEMBLY_DIR) + "/" + assembly + " " + Output() + " " +
                             m_Area + " " + TestPath(ORREX_BINDING_AREAS_DIR) + "/math",
                         &run.output);
        // Both files are read even after a failed run; tests of accepted rows therefore check the
        // status first.
        run.declarations = ReadFile(Output() + "/FixturesInternalCalls.gen.h");
        run.bindings = ReadFile(Output() + "/FixturesBindings.gen.cpp");
        return run;
    }

    // The registration step, which checks the mirrors against the assembly.
    GeneratorRun Registration(const std::string& assembly) const
    {
        GeneratorRun run;
        // Only the area itself is passed, without the math folder, so the mirrors under test are
        // those of its own NativeTypes.tsv.
        run.status = Run(std::string("MONO_PATH=") + TestPath(ORREX_MANAGED_DIR) + " " + ORREX_MONO + " " + TestPath(ORREX_INTERNAL_CALL_GENERATOR) +
                             " registration " + TestPath(ORREX_TEST_ASSEMBLY_DIR) + "/" + assembly + " " + Output() + " " + m_Area,
                         &run.output);
        return run;
    }

    GeneratorRun Managed() const
    {
        GeneratorRun run;
        // No assembly is passed here: the C# is made from the manifest and the mirrors alone. Rows
        // for this step can therefore name classes such as Fixtures.Mover without a compiled
        // fixture behind them.
        run.status = Run(std::string(ORREX_MONO) + " " + TestPath(ORREX_INTERNAL_CALL_GENERATOR) + " managed " + m_Folder +
                             "/Properties.gen.cs " + m_Area + " " + TestPath(ORREX_BINDING_AREAS_DIR) + "/math",
                         &run.output);
        run.managed = ReadFile(m_Folder + "/Properties.gen.cs");
        return run;
    }

    // Compiles the generated bindings as the build does, without linking.
    int Compile(std::string* output) const
    {
        // The syntax check still resolves names, types and templates, which is enough to reject a
        // wrong target. Functions that are only declared pass, so the test targets need no
        // definitions.
        return Run(std::string(ORREX_CXX_COMPILER) + " -std=c++17 -fsyntax-only -I" + TestPath(ORREX_SOURCE_ROOT) + " -I" + TestPath(ORREX_GENERATED_INCLUDE_DIR) + " -I" +
                       ORREX_MONO_INCLUDE_DIR + " -I" + Output() + " " + Output() + "/FixturesBindings.gen.cpp",
                   output);
    }

private:
    std::string m_Folder;
    std::string m_Area;
};

// Three tab-separated fields: the call, its managed signature and a source folder. The line has no
// newline at its end, so a test can append a target as the fourth field.
const char* const kRotate = "OrrexGeneratorFixtures.Mirrored::Rotate\tstatic OrrexEngine.Vector3 "
                            "(ref OrrexEngine.Quaternion, ref OrrexEngine.Vector3, out float)\tRuntime/Math";
const char* const kCompose = "OrrexGeneratorFixtures.Mirrored::Compose\tstatic OrrexEngine.Matrix4x4 "
                             "(ref OrrexEngine.Bounds, out OrrexEngine.Color32, int)\tRuntime/Math";

TEST(InternalCallGenerator, MirroredStructsCrossAsPointersAndReturnByValue)
{
    GeneratorArea area(std::string(kRotate) + "\n" + kCompose + "\n");
    GeneratorRun run = area.Native("OrrexGeneratorMirrored.dll");
    ASSERT_EQ(run.status, 0) << run.output;
    // Both ref and out parameters become pointers, and the native side does not tell them apart.
    // Only the returned struct travels by value.
    EXPECT_NE(run.declarations.find("Vector3f OrrexGeneratorFixtures_Mirrored_Rotate(Quaternionf*, Vector3f*, float*);"),
              std::string::npos)
        << run.declarations;
    EXPECT_NE(run.declarations.find("Matrix4x4f OrrexGeneratorFixtures_Mirrored_Compose(AABB*, ColorRGBA32*, int);"),
              std::string::npos)
        << run.declarations;
    EXPECT_NE(run.declarations.find("#include \"Runtime/Math/Quaternion.h\""), std::string::npos)
        << "the mirrors' headers come along";
    // The registration keeps the managed name with its dots and colons, while the C++ function has
    // underscores in their place.
    EXPECT_NE(run.bindings.find("RegisterInternalCall(\"OrrexGeneratorFixtures.Mirrored::Rotate\", "
                                "BindingEntry<&OrrexGeneratorFixtures_Mirrored_Rotate>());"),
              std::string::npos)
        << run.bindings;
}

// A struct of one 32-bit integer crosses by value where its mirror line
// says so, as the integer would; without the word, or for a wider struct,
// the build refuses it.
TEST(InternalCallGenerator, AMirrorOfOneIntegerMarkedByValuePassesAndReturnsByValue)
{
    // The struct is both the parameter and the result, so one row covers both directions.
    const std::string next = "OrrexGeneratorFixtures.Handles::Next\tstatic OrrexGeneratorFixtures.Handle "
                             "(OrrexGeneratorFixtures.Handle)\tRuntime/Network\n";
    // The line stops after its field list, so the tests below can add the by-value word or leave
    // it out.
    const std::string handle = "mirror\tOrrexGeneratorFixtures.Handle\tScriptingNetworkPlayer\t"
                               "Runtime/Export/network/ScriptingNetworkRecords.h\tindex";
    GeneratorArea byValue(next, handle + "\tby-value\n");
    GeneratorRun run = byValue.Native("OrrexGeneratorByValue.dll");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.declarations.find("ScriptingNetworkPlayer OrrexGeneratorFixtures_Handles_Next(ScriptingNetworkPlayer);"),
              std::string::npos)
        << run.declarations;

    // The same row and assembly without the word are refused. The error points at the manifest's
    // row and not at the mirror line.
    GeneratorArea unmarked(next, handle + "\n");
    run = unmarked.Native("OrrexGeneratorByValue.dll");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(unmarked.Manifest() +
                              ":3: error: 'OrrexGeneratorFixtures.Handles::Next' takes the struct OrrexGeneratorFixtures.Handle by value"),
              std::string::npos)
        << run.output;

    // The manifest has no rows, because the mirror line itself is at fault. Pair has two fields,
    // which breaks the one-integer rule, and this is checked in the registration step, where the
    // mirrors meet the assembly.
    GeneratorArea wide("", "mirror\tOrrexGeneratorFixtures.Pair\tScriptViewID\tRuntime/Network/NetworkViewID.h\t"
                           "first second\tby-value\n");
    run = wide.Registration("OrrexGeneratorByValue.dll");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("OrrexGeneratorFixtures.Pair crosses by value only as one 32-bit integer field"), std::string::npos)
        << run.output;
}

TEST(InternalCallGenerator, RowsItCannotExpressFailTheBuildAtTheirLine)
{
    struct Case
    {
        // Shown in the failure trace, to tell which case failed.
        const char* name;
        std::string assembly;
        std::string lines;
        // After the manifest's path.
        std::string expected;
    };
    const Case cases[] = {
        {"a managed signature that differs from the assembly's", "OrrexGeneratorMirrored.dll",
         std::string(kRotate) + "\n" +
             "OrrexGeneratorFixtures.Mirrored::Compose\tstatic OrrexEngine.Matrix4x4 (ref OrrexEngine.Bounds, int)\tRuntime/Math\n",
         ":4: error: managed signature of 'OrrexGeneratorFixtures.Mirrored::Compose' is "
         "'static OrrexEngine.Matrix4x4 (ref OrrexEngine.Bounds, out OrrexEngine.Color32, int)' in the assembly"},
        {"a call the assembly does not have", "OrrexGeneratorMirrored.dll",
         "OrrexGeneratorFixtures.Mirrored::Spin\tstatic void ()\tRuntime/Math\n",
         ":3: error: 'OrrexGeneratorFixtures.Mirrored::Spin' is not an internal call of the managed assembly"},
        {"a struct passed by value", "OrrexGeneratorByValue.dll",
         "OrrexGeneratorFixtures.ByValue::Contains\tstatic bool (ref OrrexEngine.Bounds, OrrexEngine.Vector3)\tRuntime/Geometry\t=true\n",
         ":3: error: 'OrrexGeneratorFixtures.ByValue::Contains' takes the struct OrrexEngine.Vector3 by value"},
        {"a static call's target using an instance", "OrrexGeneratorMirrored.dll",
         std::string(kRotate) + "\tself.Rotate\n",
         ":3: error: 'OrrexGeneratorFixtures.Mirrored::Rotate' is static and has no instance"},
        {"a line with too few fields", "OrrexGeneratorMirrored.dll", "OrrexGeneratorFixtures.Mirrored::Rotate\n",
         ":3: error: expected 3 to 5 tab-separated fields"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The area's path is new for every case, so the expected text can only be completed here,
        // with the manifest's path in front.
        GeneratorArea area(c.lines);
        GeneratorRun run = area.Native(c.assembly);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(area.Manifest() + c.expected), std::string::npos)
            << run.output;
    }
}

// Each generated binding carries its row's position, so the compiler names
// the row of a target that does not exist; a good target compiles.
TEST(InternalCallGenerator, ATargetThatDoesNotCompileIsReportedAtItsRow)
{
    // The target is a value and not a function: the text after the equals sign is what the call
    // gives back.
    GeneratorArea good(std::string(kCompose) + "\t=Matrix4x4f::identity\n");
    GeneratorRun run = good.Native("OrrexGeneratorMirrored.dll");
    ASSERT_EQ(run.status, 0) << run.output;
    // This directive makes the compiler count from the manifest's row, so its errors name the
    // manifest and not the generated file.
    EXPECT_NE(run.bindings.find("#line 3 \"" + good.Manifest() + "\""), std::string::npos) << run.bindings;
    std::string compiled;
    EXPECT_EQ(good.Compile(&compiled), 0) << compiled;

    GeneratorArea bad(std::string(kCompose) + "\t=Matrix4x4f::identity\n" + kRotate + "\tRotateByNoSuchFunction\n");
    // The generator accepts the unknown function, because it does not look targets up. Only the
    // compiler can tell that the name does not exist.
    ASSERT_EQ(bad.Native("OrrexGeneratorMirrored.dll").status, 0);
    std::string errors;
    EXPECT_NE(bad.Compile(&errors), 0);
    EXPECT_NE(errors.find(bad.Manifest() + ":4:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("RotateByNoSuchFunction"), std::string::npos) << errors;
}

// A setup line's function runs once the area's calls are registered, and its
// header comes along; the registration still compiles.
TEST(InternalCallGenerator, SetupLinesAreCalledAtTheEndOfTheRegistration)
{
    // The setup line gives a function and the header to include for it.
    GeneratorArea area(std::string(kCompose) + "\t=Matrix4x4f::identity\n",
                       "setup\tInstallFixtureHooks\tRuntime/Settings/BuildSettings.h\n");
    GeneratorRun run = area.Native("OrrexGeneratorMirrored.dll");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.bindings.find("#include \"Runtime/Settings/BuildSettings.h\"\n"), std::string::npos) << run.bindings;
    size_t registration = run.bindings.find("RegisterInternalCall(\"OrrexGeneratorFixtures.Mirrored::Compose\"");
    // The closing brace is part of the searched text, so nothing can follow the setup call inside
    // the function.
    size_t setup = run.bindings.find("    InstallFixtureHooks();\n}\n");
    ASSERT_NE(registration, std::string::npos) << run.bindings;
    // A missing setup call would give npos, the largest position, and would pass the order check
    // below; this line catches that.
    EXPECT_NE(setup, std::string::npos) << run.bindings;
    EXPECT_LT(registration, setup) << "after the calls";

    GeneratorArea malformed(std::string(kCompose) + "\t=Matrix4x4f::identity\n", "setup\tInstallFixtureHooks\n");
    GeneratorRun refused = malformed.Native("OrrexGeneratorMirrored.dll");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("NativeTypes.tsv:1: error: expected"), std::string::npos) << refused.output;
}

// A float array appended to a call is its elements and their count; the
// target takes them as a pointer and an int.
TEST(InternalCallGenerator, AnArrayOfPlainValuesPassesItsElementsAndCount)
{
    // The target's header needs a folder of its own, because its path has to be known before the
    // area is built with it.
    char folderTemplate[] = "/tmp/orrex-generator-target-XXXXXX";
    const std::string targetFolder = mkdtemp(folderTemplate);
    const std::string header = targetFolder + "/FillTarget.h";
    std::ofstream(header) << "#pragma once\nvoid FillSamples(float* data, int count, int channel);\n";
    // The managed call has two parameters and the target three: the array fills the first two and
    // the channel the last.
    GeneratorArea area("OrrexGeneratorFixtures.Mirrored::Fill\tstatic void (float[], int)\tRuntime/Math\tFillSamples\n",
                       "header\t" + header + "\tFillSamples\n");
    GeneratorRun run = area.Native("OrrexGeneratorMirrored.dll");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.declarations.find("void OrrexGeneratorFixtures_Mirrored_Fill(MonoArray*, int);"), std::string::npos)
        << run.declarations;
    // The names samples and channel appear neither in the manifest nor in the header, so they are
    // the parameter names of the managed method.
    EXPECT_NE(run.bindings.find("FillSamples(ArrayElements<float>(samples), ArrayLength(samples), channel);"),
              std::string::npos)
        << run.bindings;
    std::string compiled;
    // The text check alone would not show that the helpers' results fit the target's parameters;
    // compiling it does.
    EXPECT_EQ(area.Compile(&compiled), 0) << compiled;
    // The area's destructor removes only the area's own folder.
    std::system(("rm -rf " + targetFolder).c_str());
}

// A Vector3[] is read in place like a float[]; an array of structs that hold
// references reaches the target as the managed array.
TEST(InternalCallGenerator, AnArrayOfReferenceFreeMirrorsPassesItsElementsAndCount)
{
    char folderTemplate[] = "/tmp/orrex-generator-target-XXXXXX";
    const std::string targetFolder = mkdtemp(folderTemplate);
    const std::string header = targetFolder + "/PlaceTarget.h";
    // The two arrays are to arrive differently: the points as a pointer and a count, the tags as
    // one MonoArray. FixtureTagged holds a MonoObject pointer, which is what keeps its array from
    // being passed as plain elements.
    std::ofstream(header) << "#pragma once\n#include \"Runtime/Math/Vector3.h\"\n#include \"Runtime/Mono/MonoTypes.h\"\n"
                             "struct FixtureTagged { MonoObject* material; int tag; };\n"
                             "void PlacePoints(const Vector3f* points, int count, MonoArray* tags);\n";
    // The mirror line lists the struct's fields in order, material and then tag, matching the C++
    // struct in the header.
    GeneratorArea area("OrrexGeneratorFixtures.Mirrored::Place\tstatic void (OrrexEngine.Vector3[], "
                       "OrrexGeneratorFixtures.Tagged[])\tRuntime/Math\tPlacePoints\n",
                       "header\t" + header + "\tPlacePoints\n" + "mirror\tOrrexGeneratorFixtures.Tagged\tFixtureTagged\t" +
                           header + "\tmaterial tag\n");
    GeneratorRun run = area.Native("OrrexGeneratorMirrored.dll");
    ASSERT_EQ(run.status, 0) << run.output;
    // Two managed parameters become three native arguments, as only the first array is split.
    EXPECT_NE(run.bindings.find("PlacePoints(ArrayElements<Vector3f>(points), ArrayLength(points), tags);"),
              std::string::npos)
        << run.bindings;
    std::string compiled;
    EXPECT_EQ(area.Compile(&compiled), 0) << compiled;
    std::system(("rm -rf " + targetFolder).c_str());
}

// A static INTERNAL_CALL_ form whose self is a managed pointer object
// resolves it as its record, raising the record line's message when empty.
TEST(InternalCallGenerator, AManagedPointerSelfOfAStaticCallIsItsRecord)
{
    char folderTemplate[] = "/tmp/orrex-generator-target-XXXXXX";
    const std::string targetFolder = mkdtemp(folderTemplate);
    const std::string header = targetFolder + "/CounterTarget.h";
    // Add is a member function, so the binding needs an object to call it on and cannot pass self
    // as an ordinary argument.
    std::ofstream(header) << "#pragma once\nstruct FixtureCounter\n{\n    int Add(int amount);\n};\n";
    // The static signature names the instance as its first parameter, and the int after it is what
    // Add receives. The record line's last field is the message for an empty pointer.
    GeneratorArea area("OrrexGeneratorFixtures.Counter::INTERNAL_CALL_Add\tstatic int (OrrexGeneratorFixtures.Counter, int)\t"
                       "Runtime/Math\tFixtureCounter.Add\n",
                       "record\tOrrexGeneratorFixtures.Counter\tFixtureCounter\t" + header + "\tcounter gone\n");
    GeneratorRun run = area.Native("OrrexGeneratorMirrored.dll");
    ASSERT_EQ(run.status, 0) << run.output;
    // The instance is resolved before the call and taken out of the arguments, so only amount is
    // left for Add.
    EXPECT_NE(run.bindings.find("FixtureCounter& instance = ResolveRecord<FixtureCounter>(self, \"counter gone\"); "
                                "return instance.Add(amount);"),
              std::string::npos)
        << run.bindings;
    std::string compiled;
    EXPECT_EQ(area.Compile(&compiled), 0) << compiled;
    std::system(("rm -rf " + targetFolder).c_str());
}

// Renderer.h only declares Material; the result's conversion to its wrapper
// needs the class whole.
TEST(InternalCallGenerator, AnObjectResultBringsItsClassHeader)
{
    // The target is a whole expression on self, which stands for the Renderer parameter of this
    // static call. The result's class appears only in the signature.
    GeneratorArea area("OrrexGeneratorFixtures.Objects::FirstMaterial\tstatic OrrexEngine.Material (OrrexEngine.Renderer)"
                       "\tRuntime/Camera\tself.InstantiateMaterialAt(0, true)\n");
    // These class lines tie the managed types to their C++ classes and headers; they are written
    // before Native, which reads them.
    area.WriteTypes("class\tOrrexEngine.Renderer\tRenderer\tRuntime/Camera/Renderer.h\n"
                    "class\tOrrexEngine.Material\tOrrex::Material\tRuntime/ShaderAssets/Material.h\n");
    GeneratorRun run = area.Native("OrrexGeneratorMirrored.dll");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.bindings.find("#include \"Runtime/ShaderAssets/Material.h\""), std::string::npos) << run.bindings;
    std::string compiled;
    // The compiler accepts the result's conversion only if the class is complete, so this checks
    // the effect of the include and not just its text.
    EXPECT_EQ(area.Compile(&compiled), 0) << compiled;
}

TEST(InternalCallGenerator, PropertyRowsBecomePartialClassesOfCSharp)
{
    // The fifth field is the access of the generated C#, and the comment line above a row travels
    // with it. The two position rows are to join into one property, and Move has no fifth field,
    // so nothing should be written for it.
    GeneratorArea area("# World units.\n"
                       "Fixtures.Mover::INTERNAL_get_position\tvoid (out OrrexEngine.Vector3)\tRuntime/Transform\t-\tpublic\n"
                       "Fixtures.Mover::INTERNAL_set_position\tvoid (ref OrrexEngine.Vector3)\tRuntime/Transform\t-\tpublic\n"
                       "Fixtures.Mover::get_speed\tstatic float ()\tRuntime/Transform\t-\tinternal\n"
                       "Fixtures.Mover::Move\tvoid ()\tRuntime/Transform\t-\n");
    GeneratorRun run = area.Managed();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.managed.find("partial class Mover"), std::string::npos) << run.managed;
    // The getter needs a local, since the native call writes its result through an out parameter.
    // The setter can pass its own value by reference directly.
    EXPECT_NE(run.managed.find("        // World units.\n"
                               "        public global::OrrexEngine.Vector3 position\n"
                               "        {\n"
                               "            [MethodImpl(MethodImplOptions.AggressiveInlining)]\n"
                               "            get { global::OrrexEngine.Vector3 value; INTERNAL_get_position(out value); return value; }\n"
                               "            [MethodImpl(MethodImplOptions.AggressiveInlining)]\n"
                               "            set { INTERNAL_set_position(ref value); }\n"
                               "        }\n"),
              std::string::npos)
        << run.managed;
    EXPECT_NE(run.managed.find("private extern void INTERNAL_set_position(ref global::OrrexEngine.Vector3 value);"),
              std::string::npos)
        << run.managed;
    // A float is returned directly, so the property itself is extern and needs no forwarding body.
    EXPECT_NE(run.managed.find("internal static extern float speed\n"), std::string::npos) << run.managed;
    EXPECT_EQ(run.managed.find("Move("), std::string::npos) << "a method's C# stays hand-written";

    // An access alone is enough for a property, whose name and shape follow from the call. A
    // method's parameters have no names in the row, so it is refused.
    GeneratorArea method("Fixtures.Mover::Move\tvoid ()\tRuntime/Transform\t-\tpublic\n");
    GeneratorRun refused = method.Managed();
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find(method.Manifest() + ":3: error: only properties"), std::string::npos) << refused.output;
}

// An INTERNAL_CALL_ row's managed side names the method and its parameters:
// the instance, structs by value over the call's ref, defaults as overloads.
TEST(InternalCallGenerator, InternalCallRowsBecomeTheMethodsThatForwardToThem)
{
    // The managed side supplies names and defaults, while the types come from the call's
    // signature. The default Limit(2) is a method call, which a C# optional parameter cannot hold,
    // so defaults become overloads.
    GeneratorArea area("# Pushes the body.\n"
                       "Fixtures.Mover::INTERNAL_CALL_Push\tstatic void (Fixtures.Mover, ref OrrexEngine.Vector3, float, int)\t"
                       "Runtime/Transform\t-\tpublic Push(this, force, scale = 1.0f, mode = Limit(2))\n"
                       "Fixtures.Mover::INTERNAL_CALL_Cast\tstatic bool (ref OrrexEngine.Vector3, out OrrexEngine.Vector3, float)\t"
                       "Runtime/Transform\t-\tinternal Internal_Cast(ref origin, hit, distance)\n"
                       "Fixtures.Mover::INTERNAL_CALL_Add\tvoid (int, ref OrrexEngine.Vector4)\tRuntime/Transform\t-\tpublic Add(nameID, value)\n");
    GeneratorRun run = area.Managed();
    ASSERT_EQ(run.status, 0) << run.output;
    // The longest form takes no defaults. The force is a plain value for the caller and becomes a
    // ref only in the forwarding call.
    EXPECT_NE(run.managed.find("        // Pushes the body.\n"
                               "        [MethodImpl(MethodImplOptions.AggressiveInlining)]\n"
                               "        public void Push(global::OrrexEngine.Vector3 force, float scale, int mode)\n"
                               "        {\n"
                               "            INTERNAL_CALL_Push(this, ref force, scale, mode);\n"
                               "        }\n"),
              std::string::npos)
        << run.managed;
    // Leaving out the last parameter puts the text of its default into the call unchanged.
    EXPECT_NE(run.managed.find("public void Push(global::OrrexEngine.Vector3 force, float scale)\n"
                               "        {\n"
                               "            INTERNAL_CALL_Push(this, ref force, scale, Limit(2));\n"),
              std::string::npos)
        << run.managed;
    // Two defaults make three methods in all: parameters are dropped from the right, so scale is
    // never left out while mode is given.
    EXPECT_NE(run.managed.find("public void Push(global::OrrexEngine.Vector3 force)\n"
                               "        {\n"
                               "            INTERNAL_CALL_Push(this, ref force, 1.0f, Limit(2));\n"),
              std::string::npos)
        << run.managed;
    // The first parameter is called self here, because this cannot name a parameter in C#.
    EXPECT_NE(run.managed.find("private static extern void INTERNAL_CALL_Push(global::Fixtures.Mover self, "
                               "ref global::OrrexEngine.Vector3 force, float scale, int mode);"),
              std::string::npos)
        << run.managed;
    // Writing ref before origin keeps it by reference, where Push turned its plain force into a
    // value. An out parameter stays out without the word, and the bool is handed on to the caller.
    EXPECT_NE(run.managed.find("internal static bool Internal_Cast(ref global::OrrexEngine.Vector3 origin, "
                               "out global::OrrexEngine.Vector3 hit, float distance)\n"
                               "        {\n"
                               "            return INTERNAL_CALL_Cast(ref origin, out hit, distance);\n"),
              std::string::npos)
        << run.managed;
    // This call is an instance method, so its managed side lists no this and the forwarding method
    // is not static.
    EXPECT_NE(run.managed.find("public void Add(int nameID, global::OrrexEngine.Vector4 value)\n"), std::string::npos)
        << run.managed;
    EXPECT_NE(run.managed.find("private extern void INTERNAL_CALL_Add(int nameID, ref global::OrrexEngine.Vector4 value);"),
              std::string::npos)
        << run.managed;

    // The call has three parameters, the instance, a ref struct and an int, and the refusals below
    // are measured against them. The row ends with an open fifth field for the text under test.
    const char* const kPush = "Fixtures.Mover::INTERNAL_CALL_Push\tstatic void (Fixtures.Mover, ref OrrexEngine.Vector3, int)\t"
                              "Runtime/Transform\t-\t";
    const struct
    {
        // The text put into the fifth field, with part of the error it must cause.
        const char* managed;
        const char* error;
    } refusals[] = {
        {"public", "the managed side of an INTERNAL_CALL_ row is"},
        {"public Push(this, force)", "the managed side names 2 parameter(s), the call has 3"},
        {"public Push(force, this, mode)", "'this' stands for the first parameter"},
        {"public Push(this, force = Vector3.zero, mode)", "only a parameter passed by value has a default value"},
        {"public Push(this, force, mode = 1, )", "the managed side names 4 parameter(s)"},
        {"public Push(this, out force, mode)", "parameter out force is 'ref OrrexEngine.Vector3' in the call"},
        {"shared Push(this, force, mode)", "'shared' is not an access"},
    };
    for (const auto& refusal : refusals)
    {
        GeneratorArea refused(std::string(kPush) + refusal.managed + "\n");
        GeneratorRun failed = refused.Managed();
        EXPECT_NE(failed.status, 0) << refusal.managed;
        const size_t line = failed.output.find(refused.Manifest() + ":3: error: ");
        EXPECT_NE(line, std::string::npos) << refusal.managed << "\n" << failed.output;
        // The search starts at the location found above, so the reason has to follow it. If the
        // location is missing, the start is npos and this check fails as well.
        EXPECT_NE(failed.output.find(refusal.error, line), std::string::npos) << refusal.managed << "\n" << failed.output;
    }
}

// A call that returns a struct gets a caller in its class's nested
// InternalCallCallers, whether its C# is generated or written by hand: its
// arguments unboxed, by-reference ones boxed back into their slots, a
// getter read as its property.
TEST(InternalCallGenerator, CallsThatReturnAStructGetACallerInTheirClass)
{
    // The rows differ in what decides about a caller: Turn returns a struct but has no generated
    // C#, heading returns a struct as a generated property, and speed returns a float.
    GeneratorArea area("Fixtures.Mover::INTERNAL_CALL_Turn\tstatic OrrexEngine.Quaternion (Fixtures.Mover, ref OrrexEngine.Vector3, "
                       "out float, int)\tRuntime/Transform\t-\n"
                       "Fixtures.Mover::get_heading\tOrrexEngine.Vector3 ()\tRuntime/Transform\t-\tpublic\n"
                       "Fixtures.Mover::get_speed\tfloat ()\tRuntime/Transform\t-\tpublic\n");
    GeneratorRun run = area.Managed();
    ASSERT_EQ(run.status, 0) << run.output;
    // The locals are numbered by argument position. For Turn, slot 0 is the instance, slot 1 is
    // unboxed, passed by ref and written back, slot 2 is an out value that is only written back,
    // and slot 3 is a plain int. The heading getter uses self instead of a slot, since it is an
    // instance call.
    EXPECT_NE(run.managed.find("        private static class InternalCallCallers\n"
                               "        {\n"
                               "            internal static object INTERNAL_CALL_Turn(object self, object[] arguments)\n"
                               "            {\n"
                               "                global::OrrexEngine.Vector3 a1 = (global::OrrexEngine.Vector3)arguments[1];\n"
                               "                float a2;\n"
                               "                global::OrrexEngine.Quaternion result = global::Fixtures.Mover.INTERNAL_CALL_Turn("
                               "(global::Fixtures.Mover)arguments[0], ref a1, out a2, (int)arguments[3]);\n"
                               "                arguments[1] = a1;\n"
                               "                arguments[2] = a2;\n"
                               "                return result;\n"
                               "            }\n"
                               "\n"
                               "            internal static object get_heading(object self, object[] arguments)\n"
                               "            {\n"
                               "                global::OrrexEngine.Vector3 result = ((global::Fixtures.Mover)self).heading;\n"
                               "                return result;\n"
                               "            }\n"
                               "        }\n"),
              std::string::npos)
        << run.managed;
    EXPECT_EQ(run.managed.find("object get_speed("), std::string::npos) << "a float result needs no caller";

    // The slash marks a class nested in another. The row asks for no generated C#, yet it is
    // refused, because a struct result would need a caller there.
    GeneratorArea nested("Fixtures.Mover/Part::Where\tOrrexEngine.Vector3 ()\tRuntime/Transform\t-\n");
    GeneratorRun refused = nested.Managed();
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find(nested.Manifest() + ":3: error: 'Fixtures.Mover/Part::Where' returns a struct"),
              std::string::npos)
        << refused.output;
}
} // namespace

// Parsing speed of the shader language: RunShaderParser on the built-in error
// shader, on the parser's test corpus and on a generated 2,000-line shader,
// each against a byte scan of the same text that only sorts its characters
// into classes (the baseline, same run). Throughput is in bytes_per_second.
#include "External/shaderlang/ParserShader.h"
#include "External/shaderlang/ShaderLang.h"
#include "External/shaderlang/ShaderParser.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Collects shader texts and times two passes over each set: Parse runs the shader parser,
// ClassifyBytes a plain character loop. The three text sets are globals built during static
// initialisation, corpus files included, and RegisterScenarios, run by the last global, hands
// pointers to them to the benchmarks. They therefore have to be defined above it and live until
// the run ends. Both benchmarks count the same bytes, so their rates compare directly.
const char kErrorShader[] =
    "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { "
    "constantColor (1,0,1,1) combine constant }}}\t \n}";

std::vector<std::string> CorpusTexts()
{
    std::vector<std::string> texts;
    DIR* dir = opendir(TestPath(ORREX_SHADER_CORPUS_DIR));
    // Without the directory the set stays empty, and the Corpus rows then run over no text at all.
    if (dir == nullptr)
        return texts;
    while (dirent* entry = readdir(dir))
    {
        std::string name = entry->d_name;
        // The length test comes first, as size() - 7 would wrap around for a shorter name; 8 is
        // the suffix plus one character of stem.
        if (name.size() < 8 || name.compare(name.size() - 7, 7, ".shader") != 0)
            continue;
        // A text whose golden file holds no sub-shaders is one that must not
        // parse (a syntax error, a text that is no shader): not timed here.
        const std::string stem = std::string(TestPath(ORREX_SHADER_CORPUS_DIR)) + "/" + name.substr(0, name.size() - 7);
        std::ifstream golden(stem + ".json", std::ios::binary);
        std::ostringstream expected;
        expected << golden.rdbuf();
        // A missing golden file reads as empty and so drops the text too.
        if (expected.str().find("\"subShaders\"") == std::string::npos)
            continue;
        std::ifstream stream(std::string(TestPath(ORREX_SHADER_CORPUS_DIR)) + "/" + name, std::ios::binary);
        std::ostringstream contents;
        contents << stream.rdbuf();
        texts.push_back(contents.str());
    }
    closedir(dir);
    return texts;
}

// Properties, a category and passes with state, stages and a program, until
// the text has 2,000 lines.
std::string GeneratedShader()
{
    std::string text = "Shader \"Generated\" {\nProperties {\n";
    // lines counts the line ends in text and must follow each edit of the literals. It stands at 2
    // + 40 + 4 = 46 before the first pass; 195 passes of 10 lines bring it to 1996, and the three
    // closing lines end the text at 1999.
    int lines = 2;
    for (int i = 0; i < 40; ++i, ++lines)
        text += "    _Color" + std::to_string(i) + " (\"Colour " + std::to_string(i) + "\", Color) = (1, 0.5, 0.25, 1)\n";
    text += "}\nCategory {\n    Tags { \"Queue\" = \"Transparent\" }\n    SubShader {\n";
    lines += 4;
    for (int pass = 0; lines < 1990; ++pass)
    {
        text += "        Pass {\n"
                "            Name \"P" + std::to_string(pass) + "\"\n"
                "            Blend SrcAlpha OneMinusSrcAlpha\n"
                "            ZWrite Off Cull Off ColorMask RGB\n"
                "            Material { Diffuse [_Color1] Ambient (0.5, 0.5, 0.5, 1) }\n"
                "            Program \"vp\" { SubProgram \"gles \" { Keywords { \"SPOT\" } Vector 4 [_Color2]\n"
                "                \"!!GLES void main() { gl_Position = vec4(0.0); }\" } }\n"
                "            // a comment /* and */ more\n"
                "            SetTexture [_MainTex] { constantColor [_Color3] combine texture * primary double }\n"
                "        }\n";
        lines += 10;
    }
    text += "    }\n}\n}\n";
    return text;
}

void Parse(benchmark::State& state, const std::vector<std::string>& texts)
{
    InitShaderLang();
    size_t bytes = 0;
    for (const std::string& text : texts)
        bytes += text.size();
    for (auto _ : state)
    {
        for (const std::string& text : texts)
        {
            // A fresh error list per text keeps messages from piling up over the iterations.
            ShaderErrors errors;
            ShaderLang::ParserShader* shader =
                ShaderLang::RunShaderParser(text.data(), text.size(), ShaderLang::kShaderPlatformGLES, errors);
            if (shader == nullptr)
            {
                state.SkipWithError("the text did not parse");
                return;
            }
            // Freed inside the timed loop, so tearing down the shader counts towards the parse
            // time; otherwise each iteration would leave one behind per text.
            ORREX_DELETE(shader, kMemRenderer);
        }
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
    CleanupShaderLang();
}

// Sorts every byte into letters, digits, blanks, line ends and the rest.
void ClassifyBytes(benchmark::State& state, const std::vector<std::string>& texts)
{
    size_t bytes = 0;
    for (const std::string& text : texts)
        bytes += text.size();
    for (auto _ : state)
    {
        size_t counts[5] = {0, 0, 0, 0, 0};
        for (const std::string& text : texts)
        {
            for (unsigned char c : text)
            {
                // c | 32 folds upper case onto lower: 'A' (65) becomes 97. '[' (91) becomes 123,
                // just past 'z' at 122, and stays out; bytes from 128 up go to the last class.
                int kind = ((c | 32) >= 'a' && (c | 32) <= 'z') ? 0
                           : (c >= '0' && c <= '9')             ? 1
                           : (c == ' ' || c == '\t')            ? 2
                           : (c == '\n' || c == '\r')           ? 3
                                                                : 4;
                ++counts[kind];
            }
        }
        // Without this the counts would be unused and the compiler could drop the whole loop.
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
}

const std::vector<std::string> kErrorShaderTexts = {kErrorShader};
const std::vector<std::string> kCorpusTexts = CorpusTexts();
const std::vector<std::string> kGeneratedTexts = {GeneratedShader()};

// "Scenario/baseline" and "Scenario/parse", for the ratio reporter.
bool RegisterScenarios()
{
    const struct
    {
        const char* name;
        const std::vector<std::string>* texts;
    } scenarios[] = {
        {"ErrorShader", &kErrorShaderTexts},
        {"Corpus", &kCorpusTexts},
        {"Generated2000Lines", &kGeneratedTexts},
    };
    for (const auto& scenario : scenarios)
    {
        // Copied out so that the lambdas capture the pointer by value; scenario and its array are
        // gone when the benchmarks run.
        const std::vector<std::string>* texts = scenario.texts;
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/baseline").c_str(),
                                     [texts](benchmark::State& state) { ClassifyBytes(state, *texts); });
        benchmark::RegisterBenchmark((std::string(scenario.name) + "/parse").c_str(),
                                     [texts](benchmark::State& state) { Parse(state, *texts); });
    }
    return true;
}
const bool kRegistered = RegisterScenarios();
} // namespace

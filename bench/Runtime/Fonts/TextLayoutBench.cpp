// Text layout, in one run:
//   TextLayout10000: 10,000 characters of words, spaces and line feeds in a
//   rectangle font. baseline copies each character's precomputed quad (four
//   vertices and the pen advance, six indices) into the same arrays;
//   generate is TextMeshGenerator's measure and Generate; text_mesh is
//   TextMesh::ApplyToMesh with the update of its mesh.
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/TextMesh.h"
#include "Runtime/Fonts/TextMeshGenerator.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Times three ways of turning the same text into vertices and indices. A single LayoutScene, built
// on first use and kept for the whole run, holds the font, the text and the output arrays. The
// baseline and the generator write into the same arrays, while the text mesh fills a mesh of its
// own. Each benchmark fetches the scene before its timed loop, so engine start-up and font
// building are not measured. All three count characters as items, so their rates compare directly.
const size_t kCharacters = 10000;

struct Quad
{
    TextVertex vertices[4];
    float advance;
};

struct LayoutScene
{
    RecordingGfxDevice device;
    Font* font = nullptr;
    TextMesh* textMesh = nullptr;
    std::string text;
    std::vector<Quad> quads; // by character code, 0..127
    std::vector<TextVertex> vertices;
    std::vector<uint16_t> indices;

    LayoutScene()
    {
        StartEngineForTests();
        SetGfxDevice(&device);
        font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->SetGridFont(false);
        font->SetLineSpacing(19.0f);
        quads.resize(128);
        for (int code = 32; code < 127; ++code)
        {
            CharacterInfo info;
            info.index = unsigned(code);
            info.width = float(5 + code % 7);
            // The rectangle's width is the advance minus 1 and starts at x = 1, so the right edge
            // lands on the advance. For 'a' (97 % 7 = 6) the advance is 11 and the quad spans x 1
            // to 11. The negative height takes y from -2 down to -14.
            info.vert = Rectf(1.0f, -2.0f, info.width - 1.0f, -12.0f);
            // A grid of 16 columns and 8 rows, with the row from integer division: 'a' (97) is
            // column 1, row 6, so its uv starts at (0.0625, 0.75).
            info.uv = Rectf(float(code % 16) / 16.0f, float(code / 16) / 8.0f, 1.0f / 16.0f, 1.0f / 8.0f);
            font->GetCharacterRects().push_back(info);
            Quad& quad = quads[size_t(code)];
            const Rectf& v = info.vert;
            quad.vertices[0] = {Vector3f(v.x, v.y, 0), Vector2f(info.uv.x, info.uv.y + info.uv.height)};
            quad.vertices[1] = {Vector3f(v.x + v.width, v.y, 0), Vector2f(info.uv.x + info.uv.width, info.uv.y + info.uv.height)};
            quad.vertices[2] = {Vector3f(v.x + v.width, v.y + v.height, 0), Vector2f(info.uv.x + info.uv.width, info.uv.y)};
            quad.vertices[3] = {Vector3f(v.x, v.y + v.height, 0), Vector2f(info.uv.x, info.uv.y)};
            quad.advance = info.width;
        }
        font->PostLoad(1);

        // Words of 2 to 9 letters, a line feed after every eighth word.
        unsigned seed = 12345;
        // The fixed seed gives the same text on every run. The loop can overshoot by a few
        // characters, which the resize below cuts off.
        for (int word = 0; text.size() < kCharacters; ++word)
        {
            seed = seed * 1103515245u + 12345u;
            const int length = 2 + int((seed >> 16) % 8);
            for (int i = 0; i < length; ++i)
                text += char('a' + (seed >> (i + 3)) % 26);
            text += word % 8 == 7 ? '\n' : ' ';
        }
        text.resize(kCharacters);
        // Room for the worst case, in which every character is drawn. Both layouts write through
        // raw pointers, so these sizes must grow with the text.
        vertices.resize(4 * kCharacters);
        indices.resize(6 * kCharacters);

        textMesh = static_cast<TextMesh*>(Object::CreateByClassID(ClassID::TextMesh, 0, kMemBaseObject,
                                                                  kCreateObjectDefault));
        textMesh->Reset();
        textMesh->SetFont(PPtr<Font>(font->GetInstanceID()));
        textMesh->SetText(text);
    }
};

LayoutScene& Scene()
{
    static LayoutScene scene;
    return scene;
}

void Baseline(benchmark::State& state)
{
    LayoutScene& scene = Scene();
    // Must match the font's line spacing set in LayoutScene, or the baseline lays out different
    // lines.
    const float lineHeight = 19.0f;
    for (auto _ : state)
    {
        float x = 0.0f, y = 0.0f;
        int indexCount = 0;
        for (size_t i = 0; i < scene.text.size(); ++i)
        {
            const unsigned char c = (unsigned char)scene.text[i];
            TextVertex* out = &scene.vertices[4 * i];
            if (c == '\n')
            {
                x = 0.0f;
                y -= lineHeight;
            }
            // Only codes 32 to 126 were filled in. A line feed still copies its entry, but no
            // index refers to those vertices and its advance is ignored below.
            const Quad& quad = scene.quads[c < 128 ? c : 32];
            for (int k = 0; k < 4; ++k)
            {
                out[k].position = Vector3f(quad.vertices[k].position.x + x, quad.vertices[k].position.y + y, 0.0f);
                out[k].uv = quad.vertices[k].uv;
            }
            // Blanks keep their four vertices but add no indices, so the indices are packed while
            // vertices stay at 4 * i. In "a b", 'b' uses vertices 8 to 11 and indices 6 to 11.
            if (c != ' ' && c != '\n')
            {
                // The last character starts at vertex 39996, which fits 16 bits; beyond 16384
                // characters this would wrap.
                const uint16_t b = uint16_t(4 * i);
                uint16_t* index = &scene.indices[size_t(indexCount)];
                index[0] = uint16_t(b + 1);
                index[1] = uint16_t(b + 2);
                index[2] = b;
                index[3] = uint16_t(b + 2);
                index[4] = uint16_t(b + 3);
                index[5] = b;
                indexCount += 6;
            }
            x += c == '\n' ? 0.0f : quad.advance;
        }
        benchmark::DoNotOptimize(scene.vertices.data());
        benchmark::DoNotOptimize(indexCount);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCharacters));
}

void Generate(benchmark::State& state)
{
    LayoutScene& scene = Scene();
    TextMeshGenerator generator;
    generator.SetFont(scene.font);
    generator.SetText(scene.text);
    generator.lineSpacing = 1.0f;
    generator.tabSize = 4.0f;
    for (auto _ : state)
    {
        int vertexCount = 0, indexCount = 0;
        AABB bounds;
        generator.Generate(scene.vertices.data(), scene.indices.data(), &vertexCount, &indexCount, &bounds);
        benchmark::DoNotOptimize(bounds);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCharacters));
}

void ApplyTextMesh(benchmark::State& state)
{
    // The text is the same in every iteration, so the figure stands for a full layout only as long
    // as ApplyToMesh does not skip unchanged text.
    LayoutScene& scene = Scene();
    for (auto _ : state)
    {
        scene.textMesh->ApplyToMesh();
        benchmark::DoNotOptimize(scene.textMesh->GetMesh()->GetVertexCount());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCharacters));
}

// Runs during static initialization and stores only names and function pointers; the engine starts
// later, when a benchmark first calls Scene().
const bool g_Registered = [] {
    benchmark::RegisterBenchmark("TextLayout10000/baseline", &Baseline)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TextLayout10000/generate", &Generate)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TextLayout10000/text_mesh", &ApplyTextMesh)->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace

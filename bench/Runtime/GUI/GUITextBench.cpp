// The GUI text cache, in one run:
//   GUITextCache200: 200 cached 40-character labels. hit is
//   TextMeshGenerator2::Get of the last one; baseline compares the same key
//   (font, alignment, wrap, tab size, size, style and the characters) with
//   200 stored keys in a plain loop.
//   GUITextWrap1000: a 1,000-character paragraph wrapped at 300 pixels.
//   generate is a cache miss that lays it out into a new mesh (the flush
//   before each miss is not timed); baseline copies its precomputed quads
//   (four positions and uvs and six indices a character) into arrays of the
//   same size.
#include "bench/Runtime/GUI/GUIBenchFont.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const int kLabels = 200;
const int kLabelLength = 40;
const int kParagraph = 1000;

struct Key
{
    int font;
    int alignment;
    float wrap;
    float tabSize;
    int fontSize;
    int fontStyle;
    std::vector<uint16_t> text;
};

struct CacheScene
{
    RecordingGfxDevice device;
    Font* font = nullptr;
    std::vector<std::vector<uint16_t>> labels;
    std::vector<Key> keys;
    std::vector<uint16_t> paragraph;
    std::vector<Vector3f> quadPositions; // four a character, precomputed
    std::vector<Vector2f> quadUVs;
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;

    CacheScene()
    {
        StartEngineForTests();
        SetGfxDevice(&device);
        font = NewGUIBenchFont();

        // Labels differing only in their last characters, like a list of
        // scores: every comparison reads most of the text.
        for (int i = 0; i < kLabels; ++i)
        {
            std::string text(kLabelLength - 4, 'a');
            text += std::to_string(1000 + i);
            labels.emplace_back(text.begin(), text.end());
            keys.push_back(Key{font->GetInstanceID(), 0, 0.0f, 16.0f, 0, 0, labels.back()});
            const UTF16String view(labels.back().data(), int(labels.back().size()));
            TextMeshGenerator2::Get(view, font, 0, 0.0f, 16.0f, 0, 0);
        }

        unsigned seed = 12345;
        while (paragraph.size() < size_t(kParagraph))
        {
            seed = seed * 1103515245u + 12345u;
            const int length = 2 + int((seed >> 16) % 8);
            for (int i = 0; i < length; ++i)
                paragraph.push_back(uint16_t('a' + (seed >> (i + 3)) % 26));
            paragraph.push_back(' ');
        }
        paragraph.resize(size_t(kParagraph));
        quadPositions.resize(4 * size_t(kParagraph));
        for (size_t i = 0; i < quadPositions.size(); ++i)
            quadPositions[i] = Vector3f(float(i % 300), float(i / 300) * 19.0f, 0.0f);
        quadUVs.assign(quadPositions.size(), Vector2f(0.25f, 0.5f));
        positions.resize(quadPositions.size());
        uvs.resize(quadPositions.size());
        indices.resize(6 * size_t(kParagraph));
    }
};

CacheScene& Scene()
{
    static CacheScene scene;
    return scene;
}

void CacheBaseline(benchmark::State& state)
{
    CacheScene& scene = Scene();
    const Key& wanted = scene.keys.back();
    for (auto _ : state)
    {
        const Key* found = nullptr;
        for (const Key& key : scene.keys)
        {
            if (key.font == wanted.font && key.alignment == wanted.alignment && key.wrap == wanted.wrap &&
                key.tabSize == wanted.tabSize && key.text.size() == wanted.text.size() &&
                std::memcmp(key.text.data(), wanted.text.data(), 2 * key.text.size()) == 0 &&
                key.fontSize == wanted.fontSize && key.fontStyle == wanted.fontStyle)
            {
                found = &key;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void CacheHit(benchmark::State& state)
{
    CacheScene& scene = Scene();
    const UTF16String view(scene.labels.back().data(), int(scene.labels.back().size()));
    for (auto _ : state)
    {
        TextMeshGenerator2& generator = TextMeshGenerator2::Get(view, scene.font, 0, 0.0f, 16.0f, 0, 0);
        benchmark::DoNotOptimize(&generator);
    }
}

void WrapBaseline(benchmark::State& state)
{
    CacheScene& scene = Scene();
    for (auto _ : state)
    {
        for (size_t i = 0; i < size_t(kParagraph); ++i)
        {
            for (int k = 0; k < 4; ++k)
            {
                scene.positions[4 * i + size_t(k)] = scene.quadPositions[4 * i + size_t(k)];
                scene.uvs[4 * i + size_t(k)] = scene.quadUVs[4 * i + size_t(k)];
            }
            const uint16_t b = uint16_t(4 * i);
            uint16_t* index = &scene.indices[6 * i];
            index[0] = uint16_t(b + 1);
            index[1] = uint16_t(b + 2);
            index[2] = b;
            index[3] = uint16_t(b + 2);
            index[4] = uint16_t(b + 3);
            index[5] = b;
        }
        benchmark::DoNotOptimize(scene.positions.data());
        benchmark::DoNotOptimize(scene.uvs.data());
        benchmark::DoNotOptimize(scene.indices.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParagraph));
}

void WrapGenerate(benchmark::State& state)
{
    CacheScene& scene = Scene();
    // Runs after the cache benchmarks: the flush empties the cache, so that
    // every request misses.
    const UTF16String view(scene.paragraph.data(), int(scene.paragraph.size()));
    for (auto _ : state)
    {
        state.PauseTiming();
        TextMeshGenerator2::Flush();
        state.ResumeTiming();
        TextMeshGenerator2& generator = TextMeshGenerator2::Get(view, scene.font, 0, 300.0f, 16.0f, 0, 0);
        benchmark::DoNotOptimize(&generator);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kParagraph));
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("GUITextCache200/baseline", &CacheBaseline);
    benchmark::RegisterBenchmark("GUITextCache200/hit", &CacheHit);
    benchmark::RegisterBenchmark("GUITextWrap1000/baseline", &WrapBaseline)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GUITextWrap1000/generate", &WrapGenerate)->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace

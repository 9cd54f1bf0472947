#pragma once
// The GUI's text layout and its process-wide cache: each distinct (text,
// font, alignment, wrap width, tab size, size, style) is laid out once into a
// private mesh in whole screen pixels, y down, with a table of cursor
// positions, and handed back on every later request. Entries unused for more
// than 5 frames are collected once a frame. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/MeshSkinning/StrideIterator.h"
#include "Runtime/GUI/TextUtil.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <vector>

class ChannelAssigns;
class Font;
class Mesh;
struct EngineServices;
struct FrameSubsystems;

class TextMeshGenerator2
{
public:
    // Longer texts are cut to this many code units: four vertices for each
    // and four for the end must stay within 16-bit indices.
    static constexpr int kMaxCharacters = 16382;
    static constexpr int kAnyAlignment = 9;

    // font null: the built-in "Arial.ttf". alignment 0..8, or 9 to take a
    // cached layout of any alignment (an upper-left one on a miss). A size or
    // style on a font that is not dynamic is dropped with a warning for each
    // generator made.
    static TextMeshGenerator2& Get(const UTF16String& text, Font* font, int alignment, float wordWrapWidth,
                                   float tabSize, int fontSize, int fontStyle);
    // Destroys what no request or draw touched in more than 5 frames.
    static void GarbageCollect();
    // Destroys every cached generator.
    static void Flush();
    static size_t GetCacheSize();

    // Draws submesh 0 with the current device state.
    void Render(const ChannelAssigns& channels);
    // The pixel of the rect where the alignment point lies.
    Vector2f GetTextOffset(const Rectf& rect) const;
    // index clamped to the laid-out text.
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndex(const Rectf& rect, const Vector2f& position) const;
    // The font, else the built-in "Arial.ttf" (null when neither exists).
    Font* GetFont() const;

    // x: the block's left edge from the alignment point; width and height in
    // pixels.
    const Rectf& GetRect() const { return m_Rect; }
    int GetAlignment() const { return m_Alignment; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    Mesh* GetMesh() const;

    // Only the cache destroys generators.
    ~TextMeshGenerator2();

private:
    TextMeshGenerator2(const UTF16String& text, Font* font, int alignment, float wordWrapWidth, float tabSize,
                       int fontSize, int fontStyle);
    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;

    void Generate();
    Mesh& PrepareMesh(int vertexCount);
    void AlignLine(StrideIterator<Vector3f> positions, float width, int first, int last);
    // Moves the quads and cursor positions of characters first..last.
    void OffsetCharacters(StrideIterator<Vector3f> positions, int first, int last, float dx, float dy);
    int LineHeight() const;

    float m_WordWrapWidth;
    int m_Alignment;
    float m_TabSize;
    PPtr<Font> m_Font;
    int m_FontSize;
    int m_FontStyle;
    Rectf m_Rect;
    UTF16String m_Text;
    PPtr<Mesh> m_Mesh;
    std::vector<Vector2f> m_CursorPositions;
    int m_LastUsedFrame = 0;
};

// The frame's collection and the level-load, shutdown and font-reset
// flushes.
void InstallTextMeshCacheServices(EngineServices& services, FrameSubsystems& frame);

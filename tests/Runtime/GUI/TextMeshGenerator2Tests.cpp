// The GUI text cache over rectangle fonts whose glyphs are whole pixels:
// requests, wrapping, alignment, cursors and collection by frame count.
#include "FontTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Input/TimeManager.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Asks the generator cache for laid-out texts and checks cursor positions, mesh vertices and text
// rects against sums of whole pixels: letters 30 wide, a space of 5, lines of 12. Cursor i is
// where character i starts, with one more entry for the end of the text, and the mesh has four
// vertices for each entry. The cache is static and ages by the time manager's frame count, so the
// fixture installs such a manager, steps it frame by frame and flushes the cache after each test.
std::vector<uint16_t> Chars(const std::string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

class TextMeshGenerator2Test : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        // Registered in the manager table so that the cache finds a frame count; ResetTime then
        // starts it afresh for each test.
        SetManagerInTable(kTimeManagerIndex, m_Time);
        m_Time->ResetTime();
        // Letters 30 pixels wide, a space of 5, line spacing 12.
        m_Font = &NewRectangleFont({{'a', 30.0f}, {'b', 30.0f}, {'c', 30.0f}, {' ', 5.0f}});
    }
    void TearDown() override
    {
        // The cache goes first, while the font and the time manager still exist. The table slot is
        // cleared before the manager is destroyed, so that it never points at a dead object.
        TextMeshGenerator2::Flush();
        SetManagerInTable(kTimeManagerIndex, nullptr);
        Object::DestroyLocked(m_Time);
        FontTest::TearDown();
    }
    // The characters are stored in m_Texts because the view is built from a bare pointer and a
    // length. Growing the outer vector moves the inner ones, and their heap buffers stay where
    // they are, so earlier views remain valid. The two zeros at the end ask for no size or style
    // override.
    TextMeshGenerator2& Get(const std::string& text, int alignment = 0, float wrap = 0.0f, float tabSize = 16.0f)
    {
        m_Texts.push_back(Chars(text));
        const UTF16String view(m_Texts.back().data(), int(m_Texts.back().size()));
        return TextMeshGenerator2::Get(view, m_Font, alignment, wrap, tabSize, 0, 0);
    }
    // Collects after each single update, as a running game would, so a generator's age is tested
    // at every frame on the way.
    void NextFrame(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            m_Time->Update();
            TextMeshGenerator2::GarbageCollect();
        }
    }
    // Copies out all positions to return one; pass 4i for the first corner of character i.
    Vector3f Vertex(TextMeshGenerator2& generator, int index)
    {
        std::vector<Vector3f> positions(generator.GetMesh()->GetVertexCount());
        generator.GetMesh()->GetVertices(positions.data());
        return positions[size_t(index)];
    }

    TimeManager* m_Time = nullptr;
    Font* m_Font = nullptr;
    std::vector<std::vector<uint16_t>> m_Texts;
};
} // namespace

TEST_F(TextMeshGenerator2Test, EqualRequestsShareOneGeneratorAndNineMatchesAnyAlignment)
{
    // Alignment 2 is requested first, so that a match for "any" can't be mistaken for the default
    // of 0.
    TextMeshGenerator2& first = Get("abc", 2);
    EXPECT_EQ(&first, &Get("abc", 2));
    EXPECT_EQ(&first, &Get("abc", TextMeshGenerator2::kAnyAlignment));
    EXPECT_EQ(1u, TextMeshGenerator2::GetCacheSize());
    // Any other setting is another layout.
    EXPECT_NE(&first, &Get("abc", 1));
    EXPECT_NE(&first, &Get("abc", 2, 100.0f));
    EXPECT_NE(&first, &Get("abc", 2, 0.0f, 8.0f));
    EXPECT_NE(&first, &Get("abd", 2));
    // A miss for "any" makes an upper-left one.
    EXPECT_EQ(0, Get("cab", TextMeshGenerator2::kAnyAlignment).GetAlignment());
}

TEST_F(TextMeshGenerator2Test, WrappedWordsStartTheNextLineAtZero)
{
    TextMeshGenerator2& generator = Get("aaa bbb", 0, 100.0f);
    const std::vector<Vector2f>& cursor = generator.GetCursorPositions();
    ASSERT_EQ(8u, cursor.size());
    // The space starts at 90 and ends at 95. The second word would reach 185, past the wrap of
    // 100, so it moves down as a whole and the space stays on the first line.
    EXPECT_EQ(Vector2f(90.0f, 0.0f), cursor[3]);
    EXPECT_EQ(Vector2f(0.0f, 12.0f), cursor[4]); // the first b
    EXPECT_EQ(Vector2f(60.0f, 12.0f), cursor[6]);
    // Vertex 16 is the first corner of character 4, the first b.
    EXPECT_FLOAT_EQ(0.0f, Vertex(generator, 16).x);
    EXPECT_FLOAT_EQ(12.0f, Vertex(generator, 16).y);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 90.0f, 24.0f), generator.GetRect());

    // Right-aligned, the first line is aligned by its width without the
    // trailing space.
    TextMeshGenerator2& right = Get("aaa bbb", 2, 100.0f);
    // Right-aligned lines end at x = 0, so the first starts at -90; counting the space would give
    // -95.
    EXPECT_EQ(Vector2f(-90.0f, 0.0f), right.GetCursorPositions()[0]);
    EXPECT_EQ(Rectf(-90.0f, 0.0f, 90.0f, 24.0f), right.GetRect());
}

TEST_F(TextMeshGenerator2Test, AWordWiderThanTheWrapBreaksBeforeTheCrossingCharacter)
{
    TextMeshGenerator2& generator = Get("aaaaa", 0, 100.0f);
    const std::vector<Vector2f>& cursor = generator.GetCursorPositions();
    EXPECT_EQ(Vector2f(60.0f, 0.0f), cursor[2]);
    EXPECT_EQ(Vector2f(0.0f, 12.0f), cursor[3]); // 90 + 30 crosses 100
    EXPECT_FLOAT_EQ(0.0f, Vertex(generator, 12).x);
    EXPECT_FLOAT_EQ(12.0f, Vertex(generator, 12).y);
    // The end of the text, after the two letters left for the second line: 2 x 30.
    EXPECT_EQ(Vector2f(60.0f, 12.0f), cursor[5]);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 90.0f, 24.0f), generator.GetRect());
}

TEST_F(TextMeshGenerator2Test, TabsStepToStopsAndStartALinePastTheWrap)
{
    TextMeshGenerator2& unwrapped = Get("a\tb", 0, 0.0f, 16.0f);
    // From 30 the pen goes to the next multiple of 16, which is 32.
    EXPECT_EQ(Vector2f(32.0f, 0.0f), unwrapped.GetCursorPositions()[2]);

    // 90 steps to 96, within the wrap of 100; the b after it wraps as a word
    // of its own.
    TextMeshGenerator2& within = Get("aaa\tb", 0, 100.0f, 16.0f);
    // Vertex 12 belongs to the tab itself, whose quad sits at the stop the pen has moved to.
    EXPECT_FLOAT_EQ(96.0f, Vertex(within, 12).x);
    EXPECT_EQ(Vector2f(0.0f, 12.0f), within.GetCursorPositions()[4]);
    // 30 steps to 32, past the wrap of 31: the line after starts at tabSize.
    TextMeshGenerator2& past = Get("a\t", 0, 31.0f, 16.0f);
    EXPECT_EQ(Vector2f(16.0f, 12.0f), past.GetCursorPositions()[2]);
    EXPECT_FLOAT_EQ(16.0f, Vertex(past, 4).x);
    EXPECT_FLOAT_EQ(12.0f, Vertex(past, 4).y);
    // Every character still owns vertices 4i..4i+3, the end its four after.
    EXPECT_EQ(12u, past.GetMesh()->GetVertexCount());
    // The tab's quad and the end's lie on the same point, since the pen doesn't move between them.
    EXPECT_EQ(Vertex(past, 4), Vertex(past, 8));
    EXPECT_FLOAT_EQ(24.0f, past.GetRect().height);

    // A step of 0 or less leaves the pen where it is.
    for (float step : {0.0f, -4.0f})
    {
        TextMeshGenerator2& still = Get("a\tb", 0, 0.0f, step);
        EXPECT_EQ(Vector2f(30.0f, 0.0f), still.GetCursorPositions()[2]) << step;
    }
}

TEST_F(TextMeshGenerator2Test, AnEmptyTextIsOneLineWithOneDegenerateQuad)
{
    TextMeshGenerator2& generator = Get("");
    ASSERT_EQ(1u, generator.GetCursorPositions().size());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), generator.GetCursorPositions()[0]);
    EXPECT_EQ(4u, generator.GetMesh()->GetVertexCount());
    // Even without characters the text is one line high, which gives a caret its height.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.0f, 12.0f), generator.GetRect());
    EXPECT_EQ(0, generator.GetCursorIndex(Rectf(0, 0, 100, 100), Vector2f(50.0f, 50.0f)));
}

TEST_F(TextMeshGenerator2Test, TextOffsetAndCursorsFollowTheAlignment)
{
    const Rectf r(10.0f, 20.0f, 101.0f, 50.0f);
    // Lower right: the block's end lies at the rect's right edge.
    TextMeshGenerator2& right = Get("ab", 8);
    // Right edge 10 + 101 = 111; the bottom at 70 less one line of 12 gives 58.
    EXPECT_EQ(Vector2f(111.0f, 58.0f), right.GetTextOffset(r));
    EXPECT_EQ(Vector2f(std::floor(r.x + r.width + 0.5f), 58.0f), right.GetCursorPosition(r, 2));
    // "ab" is 60 wide, so its start lies at 111 - 60 = 51.
    EXPECT_EQ(Vector2f(51.0f, 58.0f), right.GetCursorPosition(r, 0));
    // Clamped to the text.
    EXPECT_EQ(right.GetCursorPosition(r, 2), right.GetCursorPosition(r, 99));
    EXPECT_EQ(right.GetCursorPosition(r, 0), right.GetCursorPosition(r, -3));
    // Middle centre: floor(10 + 50.5 + 0.5), floor((20 + 70 - 12) / 2 + 0.5).
    EXPECT_EQ(Vector2f(61.0f, 39.0f), Get("ab", 4).GetTextOffset(r));
}

TEST_F(TextMeshGenerator2Test, CursorIndexOfPointsLeftRightAndBelowTheLines)
{
    TextMeshGenerator2& generator = Get("ab\nabc");
    const Rectf r(0.0f, 0.0f, 200.0f, 100.0f);
    struct Case
    {
        const char* name;
        Vector2f point;
        int index;
    } cases[] = {
        {"left of line 1", Vector2f(-20.0f, 5.0f), 0},
        {"inside the a of line 1, near its right", Vector2f(20.0f, 5.0f), 1},
        {"right of line 1", Vector2f(150.0f, 5.0f), 2},
        {"left of line 2", Vector2f(-20.0f, 17.0f), 3},
        {"right of line 2", Vector2f(150.0f, 17.0f), 6},
        {"below the lines", Vector2f(10.0f, 80.0f), 6},
        {"above the lines", Vector2f(10.0f, -30.0f), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.index, generator.GetCursorIndex(r, c.point));
    }
}

TEST_F(TextMeshGenerator2Test, GeneratorsLiveFiveFramesAfterTheirLastUse)
{
    // Moves well past frame 5 first, so that a last use of 0 already counts as too old.
    NextFrame(10);
    TextMeshGenerator2& requested = Get("abc");
    EXPECT_EQ(0, requested.GetLastUsedFrame()); // made, not yet used
    EXPECT_EQ(&requested, &Get("abc"));
    EXPECT_EQ(10, requested.GetLastUsedFrame());
    // In frame 15 the last use is 5 frames back, which is still kept; frame 16 makes it 6, and the
    // generator goes.
    NextFrame(5); // frames 11 to 15
    EXPECT_EQ(1u, TextMeshGenerator2::GetCacheSize());
    NextFrame();
    EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());

    // One only made in a late frame goes at the first collection.
    Get("cab");
    EXPECT_EQ(1u, TextMeshGenerator2::GetCacheSize());
    NextFrame();
    EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());
}

TEST_F(TextMeshGenerator2Test, FlushDestroysTheGeneratorsAndTheirMeshes)
{
    // The ID is kept because Flush destroys the mesh, and a lookup by ID can still be made
    // afterwards.
    const int mesh = Get("abc").GetMesh()->GetInstanceID();
    Get("ab");
    TextMeshGenerator2::Flush();
    EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());
    EXPECT_EQ(nullptr, Object::FindByInstanceIDNoLock(mesh));
}

TEST_F(TextMeshGenerator2Test, OverridesOnAFontThatIsNotDynamicWarnOncePerGenerator)
{
    LogCapture log;
    std::vector<uint16_t> text = Chars("ab");
    const UTF16String view(text.data(), int(text.size()));
    TextMeshGenerator2& sized = TextMeshGenerator2::Get(view, m_Font, 0, 0.0f, 16.0f, 20, 1);
    // Repeating the overrides finds the same generator without a second warning; the single log
    // entry below covers all three requests.
    EXPECT_EQ(&sized, &TextMeshGenerator2::Get(view, m_Font, 0, 0.0f, 16.0f, 20, 1));
    // Built at size 0: the request without overrides finds it.
    EXPECT_EQ(&sized, &TextMeshGenerator2::Get(view, m_Font, 0, 0.0f, 16.0f, 0, 0));
    const std::vector<CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Font size and style overrides are only supported for dynamic fonts.", entries[0].message);
    EXPECT_EQ(0x200, entries[0].mode);
    EXPECT_EQ("Runtime/GUI/TextMeshGenerator2", entries[0].file);
}

TEST_F(TextMeshGenerator2Test, LongTextsAreCutSoIndicesStaySixteenBit)
{
    std::vector<uint16_t> text(20000, 'a');
    const UTF16String view(text.data(), int(text.size()));
    TextMeshGenerator2& generator = TextMeshGenerator2::Get(view, m_Font, 0, 0.0f, 16.0f, 0, 0);
    // 16382 characters and the end. Four vertices for each make 65532, so the highest index still
    // fits in 16 bits.
    EXPECT_EQ(16383u, generator.GetCursorPositions().size());
    EXPECT_EQ(4u * 16383u, generator.GetMesh()->GetVertexCount());
    const Rectf r(0.0f, 0.0f, 10.0f, 10.0f);
    // The cursor table is read only up to its last entry.
    EXPECT_EQ(Vector2f(30.0f * 16382.0f, 0.0f), generator.GetCursorPosition(r, 19999));
    EXPECT_EQ(16382, generator.GetCursorIndex(r, Vector2f(1e9f, 5.0f)));
}

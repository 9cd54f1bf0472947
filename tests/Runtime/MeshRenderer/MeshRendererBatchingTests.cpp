// Queued mesh renderers of one pass drawn together: static batches of one
// combined mesh, dynamic batches of small meshes and the single draws that
// remain, as the recording device sees them.
#include "MeshRendererTestContext.h"

#include "Runtime/GfxDevice/DrawBatchQueue.h"
#include "Runtime/Math/TransformType.h"

#include <numeric>

namespace
{
// Channel sets used for both meshes and passes. How many channels a pass has matters as much as
// which, since the dynamic batching limit goes by vertices times the channels of the pass.
const uint32_t kPositionUV = kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0;
const uint32_t kFourChannels =
    kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
const uint32_t kFiveChannels = kFourChannels | kShaderChannelMaskTexCoord1;

// The entry holds the renderer's address, so the renderer must live until the draw is done.
DrawBatchEntry Entry(MeshRenderer& renderer, int subMesh = 0, int transformType = kNoScaleTransform)
{
    return DrawBatchEntry{Matrix4x4f::identity, &renderer, subMesh, transformType};
}

std::string Repeat(const std::string& line, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += line;
    return out;
}

// A strip of count indices over four vertices.
std::vector<uint32_t> StripOf(uint32_t count)
{
    // Repeats 0, 1, 2, 3, 0, 1, ... so that the index count can grow to any size while the mesh
    // stays at four vertices.
    std::vector<uint32_t> indices(count);
    for (uint32_t i = 0; i < count; ++i)
        indices[i] = i % 4;
    return indices;
}
} // namespace

// Tests build renderers, pass them to Draw as entries in drawing order and compare the calls the
// recording device logged. Batches show up as Begin/End pairs, single draws as VBO::DrawIndexed.
class MeshBatchingTest : public MeshRendererTest
{
protected:
    // Renderers drawing submeshes of one combined mesh, as static batching
    // leaves them.
    MeshRenderer& NewStaticRenderer(Mesh& combined, int subMesh)
    {
        MeshRenderer& renderer = NewMeshRenderer(&combined);
        // Setting a subset index is what makes the renderer count as statically batched: its
        // static batch index is then the instance ID of the combined mesh. Renderers made without
        // this step take the dynamic or single path.
        renderer.SetSubsetIndex(0, subMesh);
        return renderer;
    }
    void Draw(const std::vector<DrawBatchEntry>& entries, uint32_t passChannels = kPositionUV)
    {
        const ChannelAssigns pass = PassFor(passChannels);
        // Cleared last before drawing, so the log holds the calls of this draw alone, also when a
        // test draws several times.
        Device().ClearCalls();
        MeshRenderer::RenderMultiple(entries.data(), (int)entries.size(), pass);
    }
};

TEST_F(MeshBatchingTest, EntriesOfOneCombinedMeshDrawAsOneStaticBatchUntilTheTransformTypeChanges)
{
    Mesh& combined = NewMesh(MeshSpec{6, kPositionUV, {{0, 1, 2}, {3, 4, 5}}, false});
    MeshRenderer& a = NewStaticRenderer(combined, 0);
    MeshRenderer& b = NewStaticRenderer(combined, 1);
    MeshRenderer& c = NewStaticRenderer(combined, 0);
    // Entries are grouped by this index; were it not set, the expected calls below would fail for
    // a less obvious reason.
    ASSERT_EQ(combined.GetInstanceID(), a.GetStaticBatchIndex());
    // The third entry has the mesh and submesh of the first, so its transform type alone can split
    // it off. Left by itself, it is drawn singly rather than as a batch of one.
    Draw({Entry(a, 0), Entry(b, 1), Entry(c, 0, kUniformScaleTransform)});
    EXPECT_EQ("BeginStaticBatching 0\n"
              "StaticBatchMesh 0 3 3\n"
              "StaticBatchMesh 3 3 3\n"
              "EndStaticBatching 1 2 0\n"
              "VBO::DrawIndexed 0 3 0 1 0 3 0\n",
              DrawCalls());
}

TEST_F(MeshBatchingTest, TheStaticIndexBudgetCountsOneForTheFirstAndThreeForEachFurtherSubmesh)
{
    // 24575 + (24574 + 3) = 49152 fits; one index more does not.
    struct Case
    {
        // The first submesh counts 24574 + 1 = 24575. A second of 24575 counts 24578, which brings
        // the sum to 49153, one over the limit.
        uint32_t second;
        bool batched;
    } const kCases[] = {{24574, true}, {24575, false}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.second);
        Mesh& combined = NewMesh(MeshSpec{4, kPositionUV, {StripOf(24574), StripOf(c.second)}, true});
        MeshRenderer& a = NewStaticRenderer(combined, 0);
        MeshRenderer& b = NewStaticRenderer(combined, 1);
        Draw({Entry(a, 0), Entry(b, 1)});
        // Checking both counts shows that a refused batch falls back to two single draws and loses
        // neither submesh.
        EXPECT_EQ(c.batched ? 1 : 0, Device().CountCalls("BeginStaticBatching"));
        EXPECT_EQ(c.batched ? 0 : 2, Device().CountCalls("VBO::DrawIndexed"));
    }
}

TEST_F(MeshBatchingTest, SmallMeshesShareADynamicBatchWithinTheVertexBudget)
{
    // 200 vertices: x 5 channels is 1000 (> 900), x 4 is 800.
    MeshSpec spec{200, kFiveChannels, {{0, 1, 2, 197, 198, 199}}, false};
    // Six indices that touch both ends of the vertex range: the submesh spans vertices 0 to 199,
    // and the span is what counts, not the six vertices used.
    Mesh& mesh = NewMesh(spec);
    MeshRenderer& a = NewMeshRenderer(&mesh);
    MeshRenderer& b = NewMeshRenderer(&mesh);
    struct Case
    {
        // Both cases draw the same mesh and differ in the pass alone. The 31 given to
        // BeginDynamicBatching has five bits set: it is the channel set of the mesh, not the four
        // channels of the pass.
        const char* name;
        uint32_t pass;
        std::string draws;
    } const kCases[] = {
        {"five channels: alone", kFiveChannels, Repeat("VBO::DrawIndexed 0 6 0 2 0 200 0\n", 2)},
        // Vertices and indices as counted: 200 + 200, (6 + 1) + (6 + 3).
        {"four channels: batched", kFourChannels,
         "BeginDynamicBatching 31 400 16 0\nDynamicBatchMesh 0 200 0 6\nDynamicBatchMesh 0 200 0 6\n"
         "EndDynamicBatching 1\n"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Draw({Entry(a), Entry(b)}, c.pass);
        EXPECT_EQ(c.draws, DrawCalls());
    }
}

TEST_F(MeshBatchingTest, MeshesThatCannotShareADrawAreDrawnOneByOne)
{
    Mesh& quad = NewMesh();
    Mesh& strip = NewMesh(MeshSpec{4, kPositionUV, {{0, 1, 2, 3}}, true});
    // Positions only, so a pass that also wants normals finds one channel missing.
    Mesh& noNormals = NewMesh(MeshSpec{4, kShaderChannelMaskVertex, {{0, 1, 2, 2, 1, 3}}, false});
    MeshRenderer& q1 = NewMeshRenderer(&quad);
    MeshRenderer& q2 = NewMeshRenderer(&quad);
    MeshRenderer& s1 = NewMeshRenderer(&strip);
    MeshRenderer& s2 = NewMeshRenderer(&strip);
    MeshRenderer& n1 = NewMeshRenderer(&noNormals);
    MeshRenderer& n2 = NewMeshRenderer(&noNormals);

    // In the mixed case the strip stands between two quads that could share a batch. Entries are
    // not reordered to bring them together, so all three are drawn singly.
    struct Case
    {
        const char* name;
        std::vector<DrawBatchEntry> entries;
        uint32_t pass;
        bool dynamicBatching;
        int batches;
        int singles;
    } const kCases[] = {
        {"two quads", {Entry(q1), Entry(q2)}, kPositionUV, true, 1, 0},
        {"two strips", {Entry(s1), Entry(s2)}, kPositionUV, true, 1, 0},
        {"dynamic batching off", {Entry(q1), Entry(q2)}, kPositionUV, false, 0, 2},
        {"strips and lists never mixed", {Entry(q1), Entry(s1), Entry(q2)}, kPositionUV, true, 0, 3},
        {"a channel the pass needs is missing", {Entry(n1), Entry(n2)},
         kShaderChannelMaskVertex | kShaderChannelMaskNormal, true, 0, 2},
        {"another transform type", {Entry(q1), Entry(q2, 0, kUniformScaleTransform)}, kPositionUV, true, 0, 2},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Set for each case because the setting outlasts the draw; the case that turns it off
        // would otherwise affect those after it.
        Settings().enableDynamicBatching = c.dynamicBatching;
        Draw(c.entries, c.pass);
        EXPECT_EQ(c.batches, Device().CountCalls("BeginDynamicBatching"));
        EXPECT_EQ(c.singles, Device().CountCalls("VBO::DrawIndexed"));
    }
}

TEST_F(MeshBatchingTest, AUniformlyScaledDynamicBatchEndsWithTheNonUniformBit)
{
    Mesh& quad = NewMesh();
    MeshRenderer& a = NewMeshRenderer(&quad);
    MeshRenderer& b = NewMeshRenderer(&quad);
    const int uniform = kNoScaleTransform | kUniformScaleTransform | kOddNegativeScaleTransform;
    Draw({Entry(a, 0, uniform), Entry(b, 0, uniform)});
    // The number is the transform type the batch ends with; entries of kNoScaleTransform end with
    // 1. The newline in the search text keeps a longer number that begins with 13 from matching.
    EXPECT_NE(std::string::npos, DrawCalls().find("EndDynamicBatching 13\n"));
}

TEST_F(MeshBatchingTest, AMeshWithVerticesButNoSubmeshesIsSkippedAndEndsTheRun)
{
    Mesh& quad = NewMesh();
    Mesh& empty = NewMesh();
    empty.SetSubMeshCount(0);
    // Makes sure the mesh still has vertices, so it is the missing submeshes that get it skipped.
    ASSERT_EQ(4u, empty.GetVertexCount());
    MeshRenderer& a = NewMeshRenderer(&quad);
    MeshRenderer& hole = NewMeshRenderer(&empty);
    MeshRenderer& b = NewMeshRenderer(&quad);
    Draw({Entry(a), Entry(hole), Entry(b)});
    // Without the hole the two quads would share a dynamic batch; two single draws show that they
    // were not joined across it.
    EXPECT_EQ(Repeat("VBO::DrawIndexed 0 6 0 2 0 4 0\n", 2), DrawCalls());

    // As a static batch of its own, and drawn alone.
    hole.SetSubsetIndex(0, 0);
    // A second renderer of the same mesh gives a run of two, enough for a static batch. Nothing
    // may be logged, not even an empty Begin/End pair.
    MeshRenderer& hole2 = NewMeshRenderer(&empty);
    hole2.SetSubsetIndex(0, 0);
    Draw({Entry(hole), Entry(hole2)});
    EXPECT_EQ("", DrawCalls());
    hole.Render(0, PassFor(kPositionUV));
    EXPECT_EQ("", DrawCalls());
}

TEST_F(MeshBatchingTest, TheDrawBatchQueueHandsItsRunsToTheMeshRenderers)
{
    Mesh& quad = NewMesh();
    MeshRenderer& a = NewMeshRenderer(&quad);
    MeshRenderer& b = NewMeshRenderer(&quad);
    const ChannelAssigns pass = PassFor(kPositionUV);
    DrawBatchQueue queue;
    Device().ClearCalls();
    queue.Add(a, 0, pass, Matrix4x4f::identity, kNoScaleTransform);
    queue.Add(b, 0, pass, Matrix4x4f::identity, kNoScaleTransform);
    queue.Flush();
    EXPECT_EQ(1, Device().CountCalls("BeginDynamicBatching"));
    // The flush emptied the queue, so this entry is alone and has to come out as a single draw,
    // not join the two before it.
    queue.Add(a, 0, pass, Matrix4x4f::identity, kNoScaleTransform);
    queue.Flush();
    // The log was not cleared in between, so the text is taken from the last VBO call on.
    // Comparing through to the end also shows that nothing was logged after it.
    EXPECT_EQ("VBO::DrawIndexed 0 6 0 2 0 4 0\n", DrawCalls().substr(DrawCalls().rfind("VBO::")));
}

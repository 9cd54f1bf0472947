// Draw batching and skinning jobs of the device base on the real OpenGL ES
// 2.0 device: batches drawn with one GL draw and seen in the read-back, the
// batch statistics, batches refusing what would not fit, and skin records
// run on the job scheduler's workers or inline.
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/MeshSkinning/SkinMeshRecord.h"
#include "Runtime/GfxDevice/BatchGeometry.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubMesh.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Support/LogCapture.h"
#include "opengles20/Support/GLCallRecorder.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"
#include "opengles20/Support/GreenProgram.h"

#include <cstring>
#include <vector>

namespace
{
// kGreen marks pixels the test program covered. kBlack is the colour ClearTo leaves, with alpha 1
// read back as 255, so it marks pixels no draw reached.
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlack = {0, 0, 0, 255};

// 14 vertices: a 0.4-wide quad around the origin at vertices 0 to 3, the same
// quad at vertices 10 to 13.
struct QuadVertices
{
    // Three tightly packed floats per vertex, hence the stride of 12. Vertices 4 to 9 are a gap
    // that no index uses; it makes the second quad start at a first vertex other than zero.
    float positions[14][3];
    // The first six indices draw the first quad and the last six the second, so the second quad's
    // list starts at byte 12.
    uint16_t lists[12] = {0, 1, 2, 2, 1, 3, 10, 11, 12, 12, 11, 13};
    // Four indices per quad, so the second strip starts at byte 8.
    uint16_t strips[8] = {0, 1, 2, 3, 10, 11, 12, 13};

    QuadVertices()
    {
        // Sets z and the gap vertices to zero; the loop below writes just x and y.
        std::memset(positions, 0, sizeof(positions));
        for (int first : {0, 10})
        {
            // Corners run lower left, lower right, upper left, upper right. That order works as a
            // strip as it stands, and the lists cut the same quad along the diagonal from corner 1
            // to corner 2.
            const float corners[4][2] = {{-0.2f, -0.2f}, {0.2f, -0.2f}, {-0.2f, 0.2f}, {0.2f, 0.2f}};
            for (int c = 0; c < 4; ++c)
            {
                positions[first + c][0] = corners[c][0];
                positions[first + c][1] = corners[c][1];
            }
        }
    }
    // The result points into this object's positions rather than holding a copy, so the
    // QuadVertices must outlive its use. The memset leaves the pointers and strides of the other
    // channels null.
    VertexBufferData Vertices()
    {
        VertexBufferData data;
        std::memset(&data, 0, sizeof(data));
        data.channelData[kShaderChannelVertex] = positions;
        data.channelStrides[kShaderChannelVertex] = 12;
        data.vertexSize = 12;
        data.vertexCount = 14;
        return data;
    }
};

Matrix4x4f Moved(float x, float y)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, 0));
    return m;
}

// Fixture that makes one green program current on the device before each test. Channels() hands
// out that same program's channel assignments, so batches are drawn with the inputs the bound
// program expects.
class GLES20BatchingTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        m_Sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
        m_Program = ORREX_NEW(ShaderLang::SubProgram, kMemRenderer)(kGreenProgram, m_Errors);
        // A program that failed to build ends SetUp here and the test body is skipped. TearDown
        // still runs, and by this point both objects it frees have been assigned.
        ASSERT_NE(nullptr, m_Program->GetGpuProgram());
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        ShaderLang::SetPassShaders(Device(), m_Program, nullptr, m_Sheet);
        // Starts the counters from zero, so the totals a test reads come from its own draws.
        Device().ResetFrameStats();
    }
    void TearDown() override
    {
        // Program and sheet go before the base fixture is torn down, the reverse of SetUp. The
        // sheet is given up through Release, while the program is deleted directly.
        ORREX_DELETE(m_Program, kMemRenderer);
        m_Sheet->Release();
        GLES20DeviceTest::TearDown();
    }

    const ChannelAssigns& Channels() { return m_Program->GetChannels(); }
    // Maps clip coordinates from -1..1 to pixels: x = -0.5 becomes 0.25 * kWidth. The cast
    // truncates, and a coordinate of exactly 1 would land one past the last pixel, so callers stay
    // inside the range.
    Pixel PixelAtClip(const std::vector<uint8_t>& pixels, float x, float y)
    {
        return PixelAt(pixels, (int)((x + 1.0f) * 0.5f * kWidth), (int)((y + 1.0f) * 0.5f * kHeight));
    }

    ShaderErrors m_Errors;
    ShaderLang::PropertySheet* m_Sheet = nullptr;
    ShaderLang::SubProgram* m_Program = nullptr;
};

TEST_F(GLES20BatchingTest, TwoMeshesDynamicallyBatchedDrawOnceAndBothShow)
{
    struct Case
    {
        const char* name;
        bool strips;
        uint32_t indexCount; // per mesh
        // Lists are simply appended: 6 + 6 = 12. Joining two strips costs two extra indices: 4 + 2
        // + 4 = 10.
        int batchedIndices;  // with the strip join
        // Lists give 12 / 3 = 4. A strip of 10 indices counts as 10 - 2 = 8, so the statistic
        // includes the four empty triangles of the join besides the four visible ones.
        int triangles;
    } cases[] = {{"lists", false, 6, 12, 4}, {"strips", true, 4, 10, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuadVertices quads;
        VertexBufferData vertices = quads.Vertices();
        IndexBufferData indices = {c.strips ? (void*)quads.strips : (void*)quads.lists, 2, c.strips ? 8 : 12};
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        Device().ResetFrameStats();

        GLCallRecorder gl;
        // Room for 8 vertices, exactly both quads, and for 16 indices, more than the 12 or 10
        // needed.
        Device().BeginDynamicBatching(Channels(), kShaderChannelMaskVertex, 8, 16, c.strips);
        // The return value is the number of vertices gathered so far, not those of this mesh: 4
        // here, 8 after the next call.
        EXPECT_EQ(4u, Device().DynamicBatchMesh(Moved(-0.5f, 0), vertices, 0, 4, indices, 0, c.indexCount));
        // The offset is in bytes: 2 * 6 = 12 for lists, 2 * 4 = 8 for strips. The indices 10 to 13
        // must be rebased to the mesh's place in the batch, which holds just 8 vertices.
        EXPECT_EQ(8u, Device().DynamicBatchMesh(Moved(0.5f, 0), vertices, 10, 4, indices, 2 * c.indexCount,
                                                c.indexCount));
        Device().EndDynamicBatching(1);
        std::vector<RecordedGLCall> draws = gl.Find("glDrawElements");
        ASSERT_EQ(1u, draws.size());
        // Argument 1 of glDrawElements is the index count; the recorder keeps arguments as
        // doubles.
        EXPECT_EQ((double)c.batchedIndices, draws[0].args[1]);
        EXPECT_TRUE(Device().GetWorldMatrix().IsIdentity()) << "the batch is drawn in world space";

        const GfxDeviceStats& stats = Device().GetFrameStats();
        EXPECT_EQ(1, stats.batches);
        EXPECT_EQ(2, stats.batchedDrawCalls);
        EXPECT_EQ(c.triangles, stats.batchedTriangles);
        EXPECT_EQ(8, stats.batchedVertices);

        std::vector<uint8_t> pixels = Capture();
        EXPECT_EQ(kGreen, PixelAtClip(pixels, -0.5f, 0.0f));
        // Near the upper right corner of the second quad, which spans 0.3 to 0.7 in x, so this
        // pixel belongs to its second triangle; the centre alone would not show that both were
        // drawn.
        EXPECT_EQ(kGreen, PixelAtClip(pixels, 0.65f, 0.15f));
        EXPECT_EQ(kBlack, PixelAtClip(pixels, 0.0f, 0.0f)) << "the strip join draws nothing between them";
        // Above the quad's upper edge at y = 0.2, so the first quad has not grown or moved.
        EXPECT_EQ(kBlack, PixelAtClip(pixels, -0.5f, 0.3f));
    }
}

TEST_F(GLES20BatchingTest, StaticBatchDrawsTheGatheredIndicesOfOneBuffer)
{
    QuadVertices quads;
    // The buffer holds both quads where the combined mesh put them.
    for (int v = 0; v < 4; ++v)
    {
        // A static batch takes one matrix for the whole draw, identity below, so the offsets have
        // to be in the vertices before they are uploaded.
        quads.positions[v][0] -= 0.5f;
        quads.positions[10 + v][0] += 0.5f;
    }
    VBO* vbo = Device().CreateVBO();
    vbo->SetVertexData(quads.Vertices());
    IndexBufferData indices = {quads.lists, 2, 12};
    vbo->SetIndexData(indices);
    SubMesh first, second;
    first.firstByte = 0;
    // Byte offset of the second quad: 6 indices of 2 bytes. Both StaticBatchMesh calls pass the
    // start of the whole index array, and firstByte picks the part to gather.
    second.firstByte = 12;

    GLCallRecorder gl;
    Device().BeginStaticBatching(Channels(), false);
    Device().StaticBatchMesh(0, 4, first, (const uint8_t*)quads.lists, 6);
    Device().StaticBatchMesh(10, 4, second, (const uint8_t*)quads.lists, 6);
    Device().EndStaticBatching(*vbo, Matrix4x4f::identity, 1, 4, 0);
    EXPECT_EQ(1u, gl.Count("glDrawElements"));

    const GfxDeviceStats& stats = Device().GetFrameStats();
    EXPECT_EQ(1, stats.batches);
    EXPECT_EQ(2, stats.batchedDrawCalls);
    // 12 gathered indices / 3 = 4 triangles, counted over both meshes although GL saw one draw.
    EXPECT_EQ(4, stats.batchedTriangles);
    EXPECT_EQ(8, stats.batchedVertices);
    std::vector<uint8_t> pixels = Capture();
    EXPECT_EQ(kGreen, PixelAtClip(pixels, -0.5f, 0.0f));
    EXPECT_EQ(kGreen, PixelAtClip(pixels, 0.5f, 0.0f));
    EXPECT_EQ(kBlack, PixelAtClip(pixels, 0.0f, 0.0f));
    Device().DeleteVBO(vbo);
}

TEST_F(GLES20BatchingTest, BatchTrianglesComeFromTheGatheredIndices)
{
    // Two indices of a strip make no triangle; five of a list make one.
    QuadVertices quads;
    VertexBufferData vertices = quads.Vertices();
    const uint16_t five[5] = {0, 1, 2, 3, 0};
    IndexBufferData strip = {quads.strips, 2, 2};
    // The division rounds down: 5 / 3 = 1, and the trailing indices 3 and 0 are not counted.
    IndexBufferData list = {(void*)five, 2, 5};
    Device().BeginDynamicBatching(Channels(), kShaderChannelMaskVertex, 4, 8, true);
    Device().DynamicBatchMesh(Matrix4x4f::identity, vertices, 0, 4, strip, 0, 2);
    Device().EndDynamicBatching(1);
    // The strip rule of count minus two gives 2 - 2 = 0 here.
    EXPECT_EQ(0, Device().GetFrameStats().batchedTriangles);
    Device().BeginDynamicBatching(Channels(), kShaderChannelMaskVertex, 4, 8, false);
    Device().DynamicBatchMesh(Matrix4x4f::identity, vertices, 0, 4, list, 0, 5);
    Device().EndDynamicBatching(1);
    // The statistics are not reset between the two batches, so this is the sum 0 + 1, and the
    // batch count below is 2: a batch without triangles still counts as one.
    EXPECT_EQ(1, Device().GetFrameStats().batchedTriangles);
    EXPECT_EQ(2, Device().GetFrameStats().batches);
}

TEST_F(GLES20BatchingTest, MeshesThatWouldPassTheBatchBuffersAreLeftOut)
{
    LogCapture log;
    QuadVertices quads;
    VertexBufferData vertices = quads.Vertices();
    IndexBufferData indices = {quads.lists, 2, 12};

    // The chunk holds 6 vertices: the second quad does not fit.
    GLCallRecorder gl;
    // The 12 index slots would hold both quads, so the vertex limit alone causes the refusal.
    Device().BeginDynamicBatching(Channels(), kShaderChannelMaskVertex, 6, 12, false);
    EXPECT_EQ(4u, Device().DynamicBatchMesh(Moved(-0.5f, 0), vertices, 0, 4, indices, 0, 6));
    // A refused mesh leaves the count at 4. A caller can tell refusal from success by the value
    // not growing.
    EXPECT_EQ(4u, Device().DynamicBatchMesh(Moved(0.5f, 0), vertices, 10, 4, indices, 12, 6));
    Device().EndDynamicBatching(1);
    EXPECT_EQ(1u, log.CountContaining("Dynamic batch is full"));
    // Just the first quad's 6 indices are drawn: the refused mesh leaves no indices behind, and
    // the batch already gathered still draws.
    EXPECT_EQ(6.0, gl.Find("glDrawElements").at(0).args[1]);
    std::vector<uint8_t> pixels = Capture();
    EXPECT_EQ(kGreen, PixelAtClip(pixels, -0.5f, 0.0f));
    EXPECT_EQ(kBlack, PixelAtClip(pixels, 0.5f, 0.0f));

    // The static index buffer: a mesh that would pass its end is left out.
    std::vector<uint16_t> many((size_t)GetStaticBatchIndexCapacity() - 3, 0);
    SubMesh whole;
    VBO* vbo = Device().CreateVBO();
    vbo->SetVertexData(vertices);
    vbo->SetIndexData(indices);
    // Drops the dynamic batch above from the totals checked below.
    Device().ResetFrameStats();
    Device().BeginStaticBatching(Channels(), false);
    // Fills the buffer up to its last three slots. The indices are all 0, so these triangles cover
    // no pixels.
    Device().StaticBatchMesh(0, 4, whole, (const uint8_t*)many.data(), (int)many.size());
    // Six indices do not fit in the three slots left, so this mesh is refused whole rather than
    // cut short.
    Device().StaticBatchMesh(0, 4, whole, (const uint8_t*)quads.lists, 6);
    // Three indices fit exactly. A refusal therefore does not close the batch, and filling the
    // last slot is allowed.
    Device().StaticBatchMesh(0, 4, whole, (const uint8_t*)quads.lists, 3);
    Device().EndStaticBatching(*vbo, Matrix4x4f::identity, 1, 0, 0);
    EXPECT_EQ(1u, log.CountContaining("Static batch is full"));
    EXPECT_EQ(2, Device().GetFrameStats().batchedDrawCalls);
    // The two accepted meshes add up to the full capacity: (capacity - 3) + 3 indices, divided by
    // 3.
    EXPECT_EQ(GetStaticBatchIndexCapacity() / 3, Device().GetFrameStats().batchedTriangles);
    Device().DeleteVBO(vbo);
}

// A quad of four position-only vertices skinned by one bone.
struct SkinnedQuad
{
    // Same corner order as QuadVertices, so vertex 3 is the upper right corner at 0.2, 0.2.
    float positions[4][3] = {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {-0.2f, 0.2f, 0}, {0.2f, 0.2f, 0}};
    int32_t bones[4] = {0, 0, 0, 0};
    float destination[4][3];

    // The record points at this quad's arrays, so the quad must stay alive and in place until
    // EndSkinning. Its matrices are allocated separately, and passing the record to SkinMesh hands
    // over their release, even when the record is refused.
    SkinMeshRecord Record(const Matrix4x4f& bone)
    {
        SkinMeshRecord record;
        // Has to come first: it gives the fields not set below a defined value and would wipe any
        // set earlier.
        ClearSkinMeshRecord(record);
        record.bonesPerVertex = 1;
        record.influences = bones;
        record.boneCount = 1;
        record.sourceVertices = positions;
        record.destination = destination;
        record.sourceStride = record.destinationStride = 12;
        record.passThroughOffset = 12;
        record.vertexCount = 4;
        // Must precede the write to skinMatrices[0], which needs this storage. One matrix is
        // enough, as each vertex names bone 0.
        AllocateSkinMatrices(record, 1);
        record.skinMatrices[0] = bone;
        return record;
    }
};

class GLES20SkinningTest : public GLES20BatchingTest
{
protected:
    void TearDown() override
    {
        // The scheduler goes before the base TearDown takes down the device whose skinning used
        // it.
        DestroyJobScheduler();
        GLES20BatchingTest::TearDown();
    }
    // 0: no scheduler at all, as in a tool or a start-up that failed.
    void UseScheduler(int processors)
    {
        // Ends the previous scheduler first, so the fixture can change the processor count within
        // one test; with 0 none is left.
        DestroyJobScheduler();
        if (processors > 0)
            CreateJobScheduler(processors);
    }
};

TEST_F(GLES20SkinningTest, RecordsRunAsJobsOnWorkersAndInlineWithoutThem)
{
    // Four processors give worker threads; 1 and 0 both take the inline path, with and without a
    // scheduler.
    for (int processors : {4, 1, 0})
    {
        SCOPED_TRACE(processors);
        UseScheduler(processors);
        const int kRecords = 6;
        // One mesh skinned by several renderers: independent destinations.
        std::vector<SkinnedQuad> quads(kRecords);
        Device().BeginSkinning(kRecords);
        for (int r = 0; r < kRecords; ++r)
        {
            // Must happen before SkinMesh: a worker may write the destination as soon as the
            // record is handed over.
            std::memset(quads[r].destination, 0, sizeof(quads[r].destination));
            SkinMeshRecord record = quads[0].Record(Moved((float)r, 0));
            // Each record reads the vertices of quads[0] and differs in its matrix and
            // destination. The vector got its full size up front, so these pointers stay valid
            // while jobs run.
            record.destination = quads[r].destination;
            EXPECT_TRUE(Device().SkinMesh(record, nullptr));
            if (processors <= 1)
            {
                // Vertex 3 starts at x = 0.2, so record 2 gives 2.2. This is read early just for
                // the inline cases; with workers the result may not be there until EndSkinning.
                EXPECT_FLOAT_EQ(r + 0.2f, quads[r].destination[3][0]) << "skinned before SkinMesh returns";
            }
        }
        // Waits for the queued jobs; the destinations may be read from here on.
        Device().EndSkinning();
        for (int r = 0; r < kRecords; ++r)
            for (int v = 0; v < 4; ++v)
            {
                EXPECT_FLOAT_EQ(quads[0].positions[v][0] + r, quads[r].destination[v][0]);
                EXPECT_FLOAT_EQ(quads[0].positions[v][1], quads[r].destination[v][1]);
            }
    }
}

TEST_F(GLES20SkinningTest, ARecordSkinsIntoItsLockedVertexBuffer)
{
    UseScheduler(4);
    SkinnedQuad quad;
    const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
    VBO* vbo = Device().CreateVBO();
    vbo->SetStreamMode(kStreamModeDynamic);
    VertexBufferData vertices;
    std::memset(&vertices, 0, sizeof(vertices));
    vertices.channelData[kShaderChannelVertex] = quad.positions;
    vertices.vertexCount = 4;
    vbo->SetVertexData(vertices);
    vbo->SetIndexData({(void*)triangles, 2, 6});
    vbo->MarkSkinned();

    Device().BeginSkinning(1);
    SkinMeshRecord record = quad.Record(Moved(0.5f, 0.25f));
    record.destination = nullptr; // the buffer's memory takes its place
    ASSERT_TRUE(Device().SkinMesh(record, vbo));
    // The lock lasts past SkinMesh because a worker may still be writing into the buffer's memory.
    EXPECT_TRUE(vbo->IsVertexStreamLocked());
    // Finishes the job and then unlocks the stream, so it has to come before the draw.
    Device().EndSkinning();
    EXPECT_FALSE(vbo->IsVertexStreamLocked());

    vbo->DrawIndexed(Channels(), 0, 6, kVBOTopologyTriangles, 2, 0, 4, 0);
    std::vector<uint8_t> pixels = Capture();
    EXPECT_EQ(kGreen, PixelAtClip(pixels, 0.5f, 0.25f));
    // Inside the moved quad, which spans 0.3 to 0.7 in x and 0.05 to 0.45 in y, close to its upper
    // right corner.
    EXPECT_EQ(kGreen, PixelAtClip(pixels, 0.65f, 0.4f));
    EXPECT_EQ(kBlack, PixelAtClip(pixels, 0.0f, 0.0f)) << "the source position is not drawn";
    Device().DeleteVBO(vbo);
}

TEST_F(GLES20SkinningTest, RecordsPastTheBracketsCountAreRefusedAndReleased)
{
    UseScheduler(4);
    LogCapture log;
    SkinnedQuad first, second;
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemSkinning);
    ASSERT_NE(nullptr, allocator);

    Device().BeginSkinning(1);
    EXPECT_TRUE(Device().SkinMesh(first.Record(Moved(1, 0)), nullptr));
    // Taken after the accepted record and before the next one is built, so the difference is the
    // extra record's matrices alone.
    const size_t before = allocator->GetAllocatedBytes();
    SkinMeshRecord extra = second.Record(Moved(2, 0));
    // Shows that building a record really allocates here; without it the equality below could hold
    // for lack of any allocation.
    EXPECT_LT(before, allocator->GetAllocatedBytes());
    EXPECT_FALSE(Device().SkinMesh(extra, nullptr));
    EXPECT_EQ(before, allocator->GetAllocatedBytes()) << "the refused record's matrices are released";
    EXPECT_EQ(1u, log.CountContaining("more meshes than the 1 BeginSkinning was given"));
    Device().EndSkinning();
    // The refusal does not disturb the record already accepted: 0.2 + 1 = 1.2.
    EXPECT_FLOAT_EQ(1.2f, first.destination[3][0]);

    // Outside a bracket nothing is queued either.
    const size_t idle = allocator->GetAllocatedBytes();
    // The argument allocates its matrices before SkinMesh runs, so an unchanged byte count means
    // the call released them on this path too.
    EXPECT_FALSE(Device().SkinMesh(second.Record(Moved(3, 0)), nullptr));
    EXPECT_EQ(idle, allocator->GetAllocatedBytes());
    EXPECT_EQ(1u, log.CountContaining("SkinMesh called outside BeginSkinning"));
}
} // namespace

// The draw-batch queue over recording renderer entries: which draws are
// queued, drawn at once or handed over as a batch, and in what order.
#include "Runtime/GfxDevice/DrawBatchQueue.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Support/TestGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Stand-ins for renderers: the queue only hands their addresses back.
struct FakeRenderer
{
    // Printed into the draw log, so an expected string can tell the renderers apart.
    const char* name;
    // Returned by the getRendererKind entry; the queue batches on kMeshRendererKind.
    int kind;
};

// The object is not really a BaseRenderer, so the reference may only be carried around and cast
// back by FromRenderer. Using a BaseRenderer member through it would read unrelated memory.
BaseRenderer& AsRenderer(FakeRenderer& renderer)
{
    return *reinterpret_cast<BaseRenderer*>(&renderer);
}
const FakeRenderer& FromRenderer(const BaseRenderer& renderer)
{
    return *reinterpret_cast<const FakeRenderer*>(&renderer);
}

// One string for each call into the recording entries, in call order. It is shared by the tests,
// so SetUp clears it.
std::vector<std::string> g_Draws;
const ChannelAssigns* g_PassA = nullptr;

// "A" for pass A, "B" for any other.
std::string PassName(const ChannelAssigns& pass)
{
    // Identity decides, not content: a different pass with equal bindings still prints as "B".
    return &pass == g_PassA ? "A" : "B";
}

// Replaces the process-wide renderer entries with lambdas that write to g_Draws, and puts the old
// ones back afterwards. The tests then compare the log, the queue's entry count and the state left
// on the device.
class DrawBatchQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Draws.clear();
        // The copy has to be taken before the reference below is used to overwrite the shared
        // entries.
        m_Saved = GetDrawBatchRenderers();
        DrawBatchRenderers& entries = GetDrawBatchRenderers();
        // The lambdas capture nothing, which is why the log and the pass A pointer are globals.
        entries.getRendererKind = [](const BaseRenderer& r) { return FromRenderer(r).kind; };
        // A single draw reads as "render name subMesh pass"; the matrix is not logged, so tests
        // check it on the device.
        entries.render = [](BaseRenderer& r, int subMesh, const ChannelAssigns& pass) {
            g_Draws.push_back(std::string("render ") + FromRenderer(r).name + " " + std::to_string(subMesh) + " " +
                              PassName(pass));
        };
        // A batch is one string, with name:subMesh:transformType for each entry in the order
        // handed over, such as "mesh2:1:3".
        entries.renderBatchedMeshes = [](const DrawBatchEntry* batch, int count, const ChannelAssigns& pass) {
            std::string draw = "batch " + PassName(pass);
            for (int i = 0; i < count; ++i)
                draw += std::string(" ") + FromRenderer(*batch[i].renderer).name + ":" +
                        std::to_string(batch[i].subMeshIndex) + ":" + std::to_string(batch[i].transformType);
            g_Draws.push_back(draw);
        };
        // Both passes feed a position, which batching requires; the extra texture coordinate just
        // makes B differ from A.
        m_PassA.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_PassB.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_PassB.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        g_PassA = &m_PassA;
    }
    void TearDown() override { GetDrawBatchRenderers() = m_Saved; }

    TestGfxDevice& Device() { return m_Device.device; }
    // The x translation serves as a tag: reading it back from the device tells whose matrix was
    // set last.
    Matrix4x4f Moved(float x)
    {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(x, 0, 0));
        return m;
    }

    ScopedTestGfxDevice m_Device;
    DrawBatchRenderers m_Saved;
    ChannelAssigns m_PassA, m_PassB;
    FakeRenderer m_Mesh1 = {"mesh1", kMeshRendererKind};
    FakeRenderer m_Mesh2 = {"mesh2", kMeshRendererKind};
    FakeRenderer m_Mesh3 = {"mesh3", kMeshRendererKind};
    // Any kind other than kMeshRendererKind will do to keep this one out of the queue.
    FakeRenderer m_Skinned = {"skinned", 2};
};

TEST_F(DrawBatchQueueTest, APassChangeFlushesTheEntriesOfThePassBefore)
{
    DrawBatchQueue queue;
    queue.Add(AsRenderer(m_Mesh1), 0, m_PassA, Moved(1), 1);
    // Submesh and transform type differ from the first entry, and neither difference ends the
    // batch.
    queue.Add(AsRenderer(m_Mesh2), 1, m_PassA, Moved(2), 3);
    EXPECT_TRUE(g_Draws.empty());
    EXPECT_EQ(2, queue.GetEntryCount());

    // The new pass first sends out the two waiting meshes, then this draw is queued under pass B,
    // leaving a count of one.
    queue.Add(AsRenderer(m_Mesh3), 0, m_PassB, Moved(3), 1);
    EXPECT_EQ((std::vector<std::string>{"batch A mesh1:0:1 mesh2:1:3"}), g_Draws);
    EXPECT_EQ(1, queue.GetEntryCount());
    EXPECT_EQ(&m_PassB, queue.GetCurrentPass());

    // One entry left: drawn by its renderer with its own matrix and type.
    queue.Flush();
    EXPECT_EQ("render mesh3 0 B", g_Draws.back());
    EXPECT_EQ(3.0f, Device().GetWorldMatrix().GetPosition().x);
    EXPECT_EQ(0, queue.GetEntryCount());
    // A flush forgets the pass too, so the next draw starts without one to compare against.
    EXPECT_EQ(nullptr, queue.GetCurrentPass());
    queue.Flush();
    EXPECT_EQ(2u, g_Draws.size()) << "an empty queue draws nothing";
}

TEST_F(DrawBatchQueueTest, DrawsThatCannotBeBatchedGoOutAtOnceWithoutFlushing)
{
    DrawBatchQueue queue;
    queue.Add(AsRenderer(m_Mesh1), 0, m_PassA, Moved(1), 1);
    // Not a mesh renderer, same pass: drawn now, the mesh stays queued.
    queue.Add(AsRenderer(m_Skinned), 2, m_PassA, Moved(5), 9);
    EXPECT_EQ((std::vector<std::string>{"render skinned 2 A"}), g_Draws);
    EXPECT_EQ(5.0f, Device().GetWorldMatrix().GetPosition().x);
    // Type 9 is 8 + 1, and the 8 is the mirrored bit.
    EXPECT_TRUE(Device().lastBackface) << "the mirrored bit of type 9 reaches the device";
    EXPECT_EQ(1, queue.GetEntryCount());

    // Texture coordinates generated from positions or normals need the
    // object's own matrix.
    Device().texGenNormalUnits = 1;
    // The unit counts are read when the draw is added, so each is raised for a single Add and then
    // cleared. This one covers normals and the next covers positions.
    queue.Add(AsRenderer(m_Mesh2), 0, m_PassA, Moved(6), 1);
    Device().texGenNormalUnits = 0;
    Device().texGenPositionUnits = 2;
    queue.Add(AsRenderer(m_Mesh3), 0, m_PassA, Moved(7), 1);
    Device().texGenPositionUnits = 0;
    EXPECT_EQ("render mesh3 0 A", g_Draws.back());
    // The three draws are skinned, mesh2 and mesh3; mesh1 is still waiting.
    EXPECT_EQ(3u, g_Draws.size());
    EXPECT_EQ(1, queue.GetEntryCount());

    // A pass that feeds no vertex position does not batch either.
    ChannelAssigns noPosition;
    noPosition.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    EXPECT_FALSE(PassAllowsBatching(noPosition));
    EXPECT_TRUE(PassAllowsBatching(m_PassA));
    queue.Add(AsRenderer(m_Mesh2), 4, noPosition, Moved(8), 1);
    EXPECT_EQ("render mesh2 4 B", g_Draws.back()) << "the pass change drew the queued mesh first";
    // Order matters here: mesh1 was added before the new pass and must be drawn before mesh2.
    // Being alone, it goes through the render entry and not as a batch.
    EXPECT_EQ("render mesh1 0 A", g_Draws[g_Draws.size() - 2]);
    EXPECT_EQ(0, queue.GetEntryCount());
}

TEST_F(DrawBatchQueueTest, WithoutRendererEntriesNothingIsQueuedOrDrawn)
{
    // Null entries take the place of the recorders; TearDown restores the saved set.
    GetDrawBatchRenderers() = DrawBatchRenderers{nullptr, nullptr, nullptr};
    DrawBatchQueue queue;
    queue.Add(AsRenderer(m_Mesh1), 0, m_PassA, Moved(4), 1);
    EXPECT_EQ(0, queue.GetEntryCount());
    // The draw took the immediate path, which sets the object's matrix on the device even though
    // there is no entry to call.
    EXPECT_EQ(4.0f, Device().GetWorldMatrix().GetPosition().x);
    queue.Flush();
    EXPECT_TRUE(g_Draws.empty());
}
} // namespace

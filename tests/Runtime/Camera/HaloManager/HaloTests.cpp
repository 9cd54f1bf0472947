// Halos: the scene manager's records and handles, the strip it writes for
// a camera, its draw over the recording device with the built-in halo
// shader, and the records of Halo components and lights.
#include "OffscreenCameraTestContext.h"
#include "RendererTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/HaloManager/Halo.h"
#include "Runtime/Camera/HaloManager/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Runtime/GfxDevice/RecordedChunks.h"

#include <string>
#include <vector>

using namespace GameObjectTestContext;

namespace
{
// These tests check halo records at three levels: records written straight into the manager, the
// vertex strip and the chunk calls that come from them, and the records that Halo components and
// lights keep. NewRecord stores a point and Strip turns the records into vertices with an identity
// matrix by default, so stored positions count as view-space ones unless a test passes the
// camera's matrix. The fixture also puts its manager into the manager table, and the component and
// light tests find their records there without handing the manager over.
class HaloTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        m_Device.SetKeepChunks(true);
        SetGfxDevice(&m_Device);
        m_Manager = static_cast<HaloManager*>(
            Object::CreateByClassID(ClassID::HaloManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Manager->Reset();
        SetManagerInTable(kHaloManagerIndex, m_Manager);
        m_Camera = &NewCamera("camera");
        // World z 0 lies ten units in front of this camera and z -20 ten units behind it, which
        // the draw test relies on.
        TransformOf(*m_Camera->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -10));
    }
    // The order matters: game objects go while the manager is still in the table, so that
    // components can take their records out of it. The slot is emptied before the manager is
    // destroyed, so it never holds a dead pointer, and the device is unset last, after the base
    // fixture has finished with it.
    void TearDown() override
    {
        GameObjectTestContext::ResetWorld();
        SetManagerInTable(kHaloManagerIndex, nullptr);
        Object::DestroyLocked(m_Manager);
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
    }
    // A halo at the view-space point (the camera's matrix is not used).
    int NewRecord(const Vector3f& viewPoint, float size = 1.0f, ColorRGBA32 color = ColorRGBA32(200, 100, 50, 255))
    {
        const int handle = m_Manager->AddHalo();
        m_Manager->UpdateHalo(handle, viewPoint, color, size, 1);
        return handle;
    }
    // Makes room for 21 vertices per record, the most WriteHalos can need, then trims the strip to
    // the halos really written. A strip can therefore be empty even though records exist.
    std::vector<SpriteVertex> Strip(int& written, const Matrix4x4f& matrix = Matrix4x4f::identity,
                                    uint32_t cullingMask = 0xFFFFFFFFu) const
    {
        std::vector<SpriteVertex> strip(HaloManager::kVerticesPerHalo * m_Manager->GetRecords().size());
        written = m_Manager->WriteHalos(matrix, cullingMask, strip.data());
        strip.resize(HaloManager::kVerticesPerHalo * written);
        return strip;
    }
    // Lists the handles in storage order, so a comparison checks the order of the records as well
    // as which ones are left.
    std::vector<int> Handles() const
    {
        std::vector<int> handles;
        for (const HaloRecord& record : m_Manager->GetRecords())
            handles.push_back(record.handle);
        return handles;
    }

    RecordingGfxDevice m_Device;
    HaloManager* m_Manager = nullptr;
    Camera* m_Camera = nullptr;
};
} // namespace

// A new handle is the last record's handle plus one, or 1 when there are no records. Deleting 2
// from 1, 2, 3 leaves a gap that is not filled: the next handle is 4. Deleting that 4 makes 3 the
// last record again, so 4 is handed out a second time.
TEST_F(HaloTest, HandlesFollowTheLastRecordAndErasingKeepsTheOrder)
{
    // Three floats of position make 12 bytes; colour, size, handle and layer mask add 4 each,
    // which gives 28.
    EXPECT_EQ(28u, sizeof(HaloRecord));
    EXPECT_EQ(1, m_Manager->AddHalo());
    EXPECT_EQ(2, m_Manager->AddHalo());
    EXPECT_EQ(3, m_Manager->AddHalo());
    // This refers into the manager's own storage, so it is read before the next add or delete can
    // move the records.
    const HaloRecord& fresh = m_Manager->GetRecords()[2];
    EXPECT_EQ(Vector3f(0, 0, 0), fresh.position);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255).AsUInt32(), fresh.color.AsUInt32());
    EXPECT_EQ(1.0f, fresh.size);
    EXPECT_EQ(1u, fresh.layerMask);
    m_Manager->DeleteHalo(2);
    EXPECT_EQ((std::vector<int>{1, 3}), Handles());
    EXPECT_EQ(4, m_Manager->AddHalo());
    m_Manager->DeleteHalo(4);
    EXPECT_EQ(4, m_Manager->AddHalo());
    // Unknown handles change nothing.
    m_Manager->DeleteHalo(99);
    // No record here is given size 7, so finding it below would show that the unknown handle had
    // written to one.
    m_Manager->UpdateHalo(99, Vector3f(1, 1, 1), ColorRGBA32(1, 1, 1, 1), 7.0f, 2);
    EXPECT_EQ((std::vector<int>{1, 3, 4}), Handles());
    for (const HaloRecord& record : m_Manager->GetRecords())
        EXPECT_NE(7.0f, record.size);
    for (int handle : {1, 3, 4})
        m_Manager->DeleteHalo(handle);
    EXPECT_EQ(1, m_Manager->AddHalo());
}

TEST_F(HaloTest, AHaloFadesInBetweenOneAndTwoSizesInFront)
{
    struct Case
    {
        float depth;
        int written;
        ColorRGBA32 color;
    };
    const Case cases[] = {{-1.5f, 1, ColorRGBA32(100, 50, 25, 127)}, {-2.0f, 1, ColorRGBA32(200, 100, 50, 255)},
                          {-5.0f, 1, ColorRGBA32(200, 100, 50, 255)}, {-1.0f, 1, ColorRGBA32(0, 0, 0, 0)},
                          {-0.99f, 0, ColorRGBA32()},                 {3.0f, 0, ColorRGBA32()}};
    for (const Case& c : cases)
    {
        const int handle = NewRecord(Vector3f(0, 0, c.depth));
        int written = 0;
        const std::vector<SpriteVertex> strip = Strip(written);
        EXPECT_EQ(c.written, written) << "depth " << c.depth;
        // The strip has no vertices when the halo was left out, so its first vertex may be read
        // only here.
        if (written == 1)
        {
            EXPECT_EQ(c.color.AsUInt32(), strip[0].color.AsUInt32()) << "depth " << c.depth;
        }
        // With one record alive at a time, the count and the first vertex belong to the case being
        // checked.
        m_Manager->DeleteHalo(handle);
    }
}

// One disc takes 12 centre vertices and 9 rim vertices, 21 together. The centre is doubled at both
// ends, which gives triangles without area, so the next halo can follow in the same strip without
// a visible join.
TEST_F(HaloTest, EachHaloIsARaisedDiscOfTwentyOneStripVertices)
{
    NewRecord(Vector3f(1, 2, -10), 2.0f);
    NewRecord(Vector3f(-1, 0, -10), 1.0f);
    int written = 0;
    const std::vector<SpriteVertex> strip = Strip(written);
    ASSERT_EQ(2, written);
    ASSERT_EQ(42u, strip.size());
    // The centre is raised towards the viewer by 0.333 of the size: for size 2 it moves from z -10
    // to -9.334. The rim stays at z -10, at plus and minus the size in x and y, so x runs from -1
    // to 3 and y from 0 to 4.
    const Vector3f c(1, 2, -10 + 0.333f * 2);
    const Vector3f rim[8] = {Vector3f(-1, 2, -10), Vector3f(-1, 0, -10), Vector3f(1, 0, -10), Vector3f(3, 0, -10),
                             Vector3f(3, 2, -10),  Vector3f(3, 4, -10),  Vector3f(1, 4, -10), Vector3f(-1, 4, -10)};
    const Vector2f rimUV[8] = {Vector2f(0, 0.5f), Vector2f(0, 0), Vector2f(0.5f, 0), Vector2f(1, 0),
                               Vector2f(1, 0.5f), Vector2f(1, 1), Vector2f(0.5f, 1), Vector2f(0, 1)};
    // C, C, L, C, BL, C, ... TL, C, L, C, C.
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        EXPECT_EQ(c, strip[i].position) << i;
        EXPECT_EQ(Vector2f(0.5f, 0.5f), strip[i].uv) << i;
    }
    // The ninth step wraps to rim point 0, because the left point is repeated at index 18 to close
    // the disc.
    for (int j = 0; j < 9; ++j)
    {
        EXPECT_EQ(rim[j % 8], strip[2 + 2 * j].position) << j;
        EXPECT_EQ(rimUV[j % 8], strip[2 + 2 * j].uv) << j;
    }
    // Vertex 21 opens the second halo with its own centre, raised by 0.333 for size 1, so halos
    // are written in record order.
    EXPECT_EQ(Vector3f(-1, 0, -10 + 0.333f), strip[21].position);
}

TEST_F(HaloTest, AllHalosAreOneStripDrawnAtTheTransparentQueue)
{
    LoadBuiltinResources();
    ASSERT_NE(nullptr, HaloManager::GetHaloMaterial());
    // PostLoad is what enters the manager among the render manager's renderables; the loop below
    // looks for it under queue 3000.
    m_Manager->PostLoad(0);
    bool registered = false;
    for (const auto& entry : GetRenderManager().GetRenderables())
        registered = registered || (entry.first == 3000 && entry.second == m_Manager);
    EXPECT_TRUE(registered);

    // Two halos in front of the camera, one behind it.
    NewRecord(Vector3f(0, 0, 0));
    NewRecord(Vector3f(1, 0, 0));
    NewRecord(Vector3f(0, 0, -20));
    m_Device.ClearCalls();
    m_Manager->RenderRenderable(*m_Camera);
    // The chunk is locked for the three records before culling, 3 * 21 = 63 vertices, and unlocked
    // with the 42 of the two halos in front.
    EXPECT_EQ((std::vector<std::string>{"Lock 13 63 0 1", "Unlock 42 0", "Draw 38"}), RecordedChunkCalls(m_Device));

    // Past 3120 records the rest are not drawn.
    while (m_Manager->GetRecords().size() < 3121)
        NewRecord(Vector3f(0, 0, 0));
    m_Device.ClearCalls();
    m_Manager->RenderRenderable(*m_Camera);
    const std::vector<std::string> calls = RecordedChunkCalls(m_Device);
    ASSERT_EQ(3u, calls.size());
    // 3120 * 21 is 65520, still below 65536; one more halo would make it 65541. The 3121st record
    // is therefore left out of the lock.
    EXPECT_EQ("Lock 13 65520 0 1", calls[0]);
    EXPECT_EQ("Unlock 65499 0", calls[1]); // 3119 seen: the third record is behind the camera

    // Without records or with a refused chunk nothing is drawn.
    m_Device.ClearCalls();
    m_Device.RefuseNextChunk();
    m_Manager->RenderRenderable(*m_Camera);
    // The lock is recorded even though it is refused, and neither an unlock nor a draw may follow
    // it.
    EXPECT_EQ((std::vector<std::string>{"Lock 13 65520 0 1"}), RecordedChunkCalls(m_Device));
}

// The record follows the component without any call to the manager from the test: it appears on
// adding, changes with the transform and the size, and goes on disabling.
TEST_F(HaloTest, AHaloComponentKeepsItsRecordWhileEnabled)
{
    Orrex::GameObject& gameObject = NewGameObject("glow");
    gameObject.SetLayer(31);
    TransformOf(gameObject).SetPosition(Vector3f(0, 0, 0));
    Halo& halo = static_cast<Halo&>(Add(gameObject, ClassID::Halo));
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255).AsUInt32(), halo.GetColor().AsUInt32());
    EXPECT_EQ(5.0f, halo.GetSize());
    ASSERT_EQ(1u, m_Manager->GetRecords().size());
    EXPECT_EQ(halo.GetHandle(), m_Manager->GetRecords()[0].handle);
    // Layer 31 becomes 1 << 31, the top bit of the mask, so the mask has to be handled as
    // unsigned.
    EXPECT_EQ(0x80000000u, m_Manager->GetRecords()[0].layerMask);
    EXPECT_EQ(5.0f, m_Manager->GetRecords()[0].size);

    // Only cameras that see layer 31 draw it.
    int written = 0;
    // The halo lies 10 units in front with size 5, which is two sizes and so fully faded in. That
    // leaves the culling mask as the one thing that differs between the two calls.
    Strip(written, m_Camera->GetWorldToCameraMatrix(), 0x7FFFFFFFu);
    EXPECT_EQ(0, written);
    Strip(written, m_Camera->GetWorldToCameraMatrix(), 0x80000000u);
    EXPECT_EQ(1, written);

    TransformOf(gameObject).SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(1, 2, 3), m_Manager->GetRecords()[0].position);
    halo.SetSize(2.0f);
    EXPECT_EQ(2.0f, m_Manager->GetRecords()[0].size);
    halo.SetEnabled(false);
    // Handle 0 stands for no record, which works because handles start at 1.
    EXPECT_EQ(0, halo.GetHandle());
    EXPECT_TRUE(m_Manager->GetRecords().empty());
}

TEST_F(HaloTest, ALightWithAHaloRegistersItsColourAndRange)
{
    Orrex::GameObject& gameObject = NewGameObject("light");
    gameObject.SetLayer(2);
    TransformOf(gameObject).SetPosition(Vector3f(0, 1, 0));
    Light& light = static_cast<Light&>(Add(gameObject, ClassID::Light));
    EXPECT_EQ(0, light.GetHaloHandle());
    // The halo is switched on before range and colour are set, so the record has to follow both
    // later changes.
    light.SetDrawHalo(true);
    light.SetRange(4.0f);
    light.SetColor(ColorRGBAf(1, 0.5f, 0, 1));
    ASSERT_NE(0, light.GetHaloHandle());
    ASSERT_EQ(1u, m_Manager->GetRecords().size());
    const HaloRecord& record = m_Manager->GetRecords()[0];
    // No render settings: halo strength 0.5, intensity 1.
    EXPECT_EQ(2.0f, record.size);
    // The colour is scaled by the strength of 0.5 and rounded: 1 gives 127.5 and so 128, 0.5 gives
    // 63.75 and so 64, and alpha 1 gives 128. The size is the range times the same strength, 4 *
    // 0.5 = 2.
    EXPECT_EQ(ColorRGBA32(128, 64, 0, 128).AsUInt32(), record.color.AsUInt32());
    EXPECT_EQ(4u, record.layerMask);
    EXPECT_EQ(Vector3f(0, 1, 0), record.position);
    // Disabling the light erases its record, so the reference taken above must not be read after
    // this.
    light.SetEnabled(false);
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_TRUE(m_Manager->GetRecords().empty());
}

// The cameras' terrain entry filled by the scripting host: with a fixture
// assembly in the engine's slot whose OrrexEngine.Terrain has
// CullAllTerrains(int) the entry calls it with each culling camera's mask;
// an entry someone else filled is kept; with an assembly without the
// method the host leaves it empty.
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const bool g_Installed = (MonoTestContext::Install(TestPath(ORREX_TEST_ASSEMBLY_DIR), {"OrrexTerrainCullFixtures.dll", "OrrexNoTerrainFixtures.dll"}), true);

std::vector<uint32_t>& OtherCulls()
{
    static std::vector<uint32_t> masks;
    return masks;
}
void OtherCull(uint32_t mask)
{
    OtherCulls().push_back(mask);
}

class ScriptTerrainCullingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Names = Names();
        m_Saved = GetFrameSubsystems().cullTerrains;
        GetFrameSubsystems().cullTerrains = nullptr;
        OtherCulls().clear();
        m_RenderManager = Object::CreateByClassID(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInTable(kRenderManagerIndex, m_RenderManager);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        Object* camera = Object::CreateByClassID(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault);
        m_Camera = static_cast<Camera*>(camera);
        m_Camera->Reset();
    }
    void TearDown() override
    {
        Object::DestroyLocked(m_Camera);
        SetManagerInTable(kRenderManagerIndex, nullptr);
        Object::DestroyLocked(m_RenderManager);
        Names() = m_Names;
        GetFrameSubsystems().cullTerrains = m_Saved;
    }

    static vector_labeled<std::string, kMemMono>& Names() { return MonoTestContext::Manager().GetAssemblyNames(); }

    // Culls the camera once with each mask.
    void CullWith(const std::vector<uint32_t>& masks)
    {
        for (uint32_t mask : masks)
        {
            m_Camera->SetCullingMask(mask);
            m_Camera->Cull();
        }
    }
    static std::string TakeManagedCulls()
    {
        MonoClass* terrain = MonoTestContext::TestClass("OrrexEngine", "Terrain");
        return MonoTestContext::InvokeStaticString(MonoTestContext::TestMethod(terrain, "TakeCulledMasks", 0), nullptr);
    }

    vector_labeled<std::string, kMemMono> m_Names;
    void (*m_Saved)(uint32_t) = nullptr;
    Object* m_RenderManager = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(ScriptTerrainCullingTest, TheHostFillsTheEntryWithTheManagedCullCalledWithEachCamerasMask)
{
    Names() = {"OrrexTerrainCullFixtures.dll"};
    ASSERT_EQ(MonoManager::kEverythingLoaded, MonoTestContext::ReloadAll());
    ASSERT_NE(nullptr, MonoTestContext::Manager().GetCommonClasses().cullAllTerrains);
    ASSERT_NE(nullptr, GetFrameSubsystems().cullTerrains);
    TakeManagedCulls();

    // An empty mask culls no terrain; the top layer reaches scripts as a negative int.
    CullWith({0x15u, 0u, 0x80000001u, 0xFFFFFFFFu});
    EXPECT_EQ("21,-2147483647,-1", TakeManagedCulls());
}

TEST_F(ScriptTerrainCullingTest, AnEntrySomeoneElseFilledIsKeptWithOrWithoutTheMethod)
{
    GetFrameSubsystems().cullTerrains = &OtherCull;
    Names() = {"OrrexTerrainCullFixtures.dll"};
    ASSERT_EQ(MonoManager::kEverythingLoaded, MonoTestContext::ReloadAll());
    EXPECT_EQ(&OtherCull, GetFrameSubsystems().cullTerrains);
    TakeManagedCulls();
    CullWith({0x4u});
    EXPECT_EQ("", TakeManagedCulls());
    EXPECT_EQ(std::vector<uint32_t>{0x4u}, OtherCulls());

    Names() = {"OrrexNoTerrainFixtures.dll"};
    ASSERT_EQ(MonoManager::kEverythingLoaded, MonoTestContext::ReloadAll());
    EXPECT_EQ(&OtherCull, GetFrameSubsystems().cullTerrains);
}

TEST_F(ScriptTerrainCullingTest, WithoutTheMethodTheEntryIsLeftEmptyAndTheHostsOwnFillIsTakenBack)
{
    Names() = {"OrrexNoTerrainFixtures.dll"};
    ASSERT_EQ(MonoManager::kEverythingLoaded, MonoTestContext::ReloadAll());
    EXPECT_EQ(nullptr, MonoTestContext::Manager().GetCommonClasses().cullAllTerrains);
    EXPECT_EQ(nullptr, GetFrameSubsystems().cullTerrains);

    // Filled by a reload with the method (the engine's own Terrain), then a
    // reload without it.
    Names() = {"OrrexEngine.dll"};
    ASSERT_EQ(MonoManager::kEverythingLoaded, MonoTestContext::ReloadAll());
    ASSERT_NE(nullptr, GetFrameSubsystems().cullTerrains);
    Names() = {"OrrexNoTerrainFixtures.dll"};
    ASSERT_EQ(MonoManager::kEverythingLoaded, MonoTestContext::ReloadAll());
    EXPECT_EQ(nullptr, GetFrameSubsystems().cullTerrains);
    CullWith({0x1u});
}
} // namespace

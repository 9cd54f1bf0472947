/*
 * Builds small forests for tests and takes them apart again. A fixture calls StartTrees once its
 * device is set, then LoadTreeShaders, since the tree materials are made from a loaded shader. A
 * test goes on from mesh and material to prefab, from prefabs and tree instances to terrain data,
 * and from there to a renderer and a camera. Meshes, materials, shader holders, terrain data and
 * renderers are noted in member lists as they are made, and FinishTrees destroys them from those
 * lists, users before what they use.
 */
#pragma once
// Trees on a terrain for the tree renderer tests: the terrain engine's tree
// shaders from content/Shaders/TerrainEngine in a script mapper, box-shaped
// tree prefabs drawn with "Terrain/Tree", a render manager whose window is
// 480 x 320, and tree renderers cleaned up before the world is reset. The
// fixture goes with any device; TreeRendererTest is it over a recording
// device that makes render surfaces.

#include "GameObjectTestContext.h"
#include "Support/ObjectTeardown.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "tests/Runtime/GfxDevice/SurfaceRecordingGfxDevice.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace GameObjectTestContext;

// Not a gtest fixture itself, so that it can be combined with one for any device. Nothing here
// runs on its own: the combining class has to call StartTrees and FinishTrees from its SetUp and
// TearDown.
class TreeFixture
{
protected:
    void StartTrees()
    {
        // Saved first, so a fixture or test may change the capabilities freely after StartTrees;
        // FinishTrees puts them back.
        m_SavedCaps = gGraphicsCaps;
        SetManagerInTable(kRenderManagerIndex,
                          Object::CreateByClassID(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        m_Mapper = Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInTable(kScriptMapperIndex, m_Mapper);
    }
    void FinishTrees()
    {
        // No render texture may still be active when the renderers that own the imposter textures
        // go.
        RenderTexture::SetActive(nullptr);
        // Renderers go first, as they were created over the terrain data destroyed further down.
        for (TreeRenderer* renderer : m_Renderers)
            TreeRenderer::Cleanup(renderer);
        m_Renderers.clear();
        ResetWorld();
        DestroyEachLocked(m_Data);
        DestroyEachLocked(m_Objects);
        DestroyEachLocked(m_Materials);
        for (Material* holder : m_ShaderHolders)
        {
            // The shader is reached only through its holder, so it is read before the holder is
            // destroyed, and it goes after the material using it.
            Shader* shader = holder->GetShader();
            Object::DestroyLocked(holder);
            Object::DestroyLocked(shader);
        }
        m_ShaderHolders.clear();
        SetManagerInTable(kScriptMapperIndex, nullptr);
        Object::DestroyLocked(m_Mapper);
        Object::DestroyLocked(GetManagerPtrFromTable(kRenderManagerIndex));
        SetManagerInTable(kRenderManagerIndex, nullptr);
        // For tests that turn render textures off; the switch is global and would otherwise carry
        // over into the next test.
        RenderTexture::SetEnabled(true);
        gGraphicsCaps = m_SavedCaps;
    }

    TerrainData& NewData()
    {
        // The list holds pointers, so a reference returned here stays good when later calls make
        // the list grow.
        m_Data.push_back(TerrainData::CreateForScript());
        return *m_Data.back();
    }
    // The shader of a file in content/Shaders/TerrainEngine, known to the
    // script mapper by its name.
    Shader* LoadShader(const char* file, const char* name)
    {
        std::ifstream in(std::string(TestPath(ORREX_TERRAIN_SHADER_DIR)) + "/" + file);
        std::stringstream text;
        text << in.rdbuf();
        // The shader comes into being together with a material made from its text. That material
        // is kept as the holder through which FinishTrees finds the shader.
        Material* holder = Material::CreateFromShaderText(text.str(), 0);
        EXPECT_NE(holder, nullptr) << file;
        // EXPECT_NE notes the failure but does not leave the function, so the null has to be
        // caught here before the holder is used.
        if (holder == nullptr)
            return nullptr;
        m_ShaderHolders.push_back(holder);
        GetScriptMapper().AddShader(holder->GetShader()->GetInstanceID(), name);
        return holder->GetShader();
    }
    // The three tree shaders; without the billboard one when asked.
    void LoadTreeShaders(bool billboard = true)
    {
        // Kept for NewTreeMaterial; the other shaders are only entered in the script mapper under
        // their names.
        m_TreeShader = LoadShader("Tree.shader", "Terrain/Tree");
        LoadShader("TreeImposter.shader", "Hidden/TerrainEngine/TreeImposter");
        if (billboard)
            LoadShader("BillboardTree.shader", "Hidden/TerrainEngine/BillboardTree");
    }
    Material* NewTreeMaterial(const ColorRGBAf& color)
    {
        // Dereferences the tree shader, so LoadTreeShaders must have succeeded before.
        Material* material = Material::CreateMaterial(*m_TreeShader, 0);
        material->SetColor(FastPropertyName("_Color"), color);
        m_Materials.push_back(material);
        return material;
    }
    // A closed box from min to max, one submesh.
    Mesh& NewBoxMesh(const Vector3f& a, const Vector3f& b)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->PostLoad(4);
        // The corner's number tells its place: bit 0 picks b.x, bit 1 b.y and bit 2 b.z. Corner 5
        // is 4 + 1 and so (b.x, a.y, b.z).
        const Vector3f corners[8] = {Vector3f(a.x, a.y, a.z), Vector3f(b.x, a.y, a.z), Vector3f(a.x, b.y, a.z),
                                     Vector3f(b.x, b.y, a.z), Vector3f(a.x, a.y, b.z), Vector3f(b.x, a.y, b.z),
                                     Vector3f(a.x, b.y, b.z), Vector3f(b.x, b.y, b.z)};
        mesh->SetVertices(corners, 8);
        // Two triangles for each of the six sides, 12 x 3 = 36 indices, over corners that the
        // sides share.
        const uint16_t faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        mesh->ReplaceSubMeshIndices(faces, 36, 0, kIndicesAre16Bit);
        mesh->RecalculateBounds();
        m_Objects.push_back(mesh);
        return *mesh;
    }
    // A prefab drawing mesh with the materials; no mesh filter when mesh is null.
    Orrex::GameObject& NewPrefab(Mesh* mesh, const std::vector<Material*>& materials, const char* name = "TreeBox")
    {
        Orrex::GameObject& prefab = NewGameObject(name);
        Renderer& renderer = static_cast<Renderer&>(Add(prefab, ClassID::MeshRenderer));
        if (mesh != nullptr)
            static_cast<MeshFilter&>(Add(prefab, ClassID::MeshFilter)).SetSharedMesh(PPtr<Mesh>(mesh));
        renderer.SetMaterialCount((int)materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial((int)i, PPtr<Material>(materials[i]));
        // An inactive prefab serves as a template only; active, it would stand in the world beside
        // the trees made from it.
        prefab.Deactivate(0);
        return prefab;
    }
    // The fixture's box tree: x, z in [-1, 1], y in [0, 6], green.
    Orrex::GameObject& NewBoxTree()
    {
        // Each call makes a mesh, a material and a prefab of its own, so two box trees are two
        // separate prototypes.
        return NewPrefab(&NewBoxMesh(Vector3f(-1, 0, -1), Vector3f(1, 6, 1)),
                         {NewTreeMaterial(ColorRGBAf(40 / 255.0f, 180 / 255.0f, 60 / 255.0f, 1.0f))});
    }
    // A flat terrain of the size with the prototypes and the trees as given
    // (indices not validated, so tests can reach broken ones).
    TerrainData& NewForest(const Vector3f& size, const std::vector<Orrex::GameObject*>& prefabs,
                           const std::vector<TreeInstance>& trees)
    {
        TerrainData& data = NewData();
        data.GetHeightmap().SetResolution(33);
        data.GetHeightmap().SetSize(size);
        std::vector<TreePrototype> prototypes(prefabs.size());
        // The order of prefabs is the prototype order, and a tree's index counts into it from 0.
        for (size_t i = 0; i < prefabs.size(); ++i)
            prototypes[i].prefab = PPtr<Orrex::GameObject>(prefabs[i]);
        data.GetTreeDatabase().SetTreePrototypes(prototypes);
        data.GetTreeDatabase().GetInstances() = trees;
        return data;
    }
    // x and z are fractions of the terrain's size, not units: 0.25 on a terrain of 128 is 32.
    // White for both colours leaves the product of the two unchanged.
    static TreeInstance Tree(float x, float z, int index = 0, float widthScale = 1.0f, float heightScale = 1.0f)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0f, z);
        tree.widthScale = widthScale;
        tree.heightScale = heightScale;
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = index;
        return tree;
    }
    TreeRenderer& NewRenderer(TerrainData& data, const Vector3f& position = Vector3f(0, 0, 0), int lightmap = -1)
    {
        m_Renderers.push_back(TreeRenderer::Create(data, position, lightmap));
        return *m_Renderers.back();
    }
    // For a test that cleans up a renderer itself: FinishTrees would otherwise clean it up a
    // second time. The renderer must still be in the list, as erase needs a valid element.
    void Forget(TreeRenderer& renderer)
    {
        m_Renderers.erase(std::find(m_Renderers.begin(), m_Renderers.end(), &renderer));
    }
    Camera& NewCameraAt(const Vector3f& position, const Vector3f& eulerDegrees = Vector3f(0, 0, 0))
    {
        Orrex::GameObject& gameObject = NewGameObject("Camera");
        TransformOf(gameObject).SetPosition(position);
        TransformOf(gameObject).SetLocalEulerAngles(eulerDegrees);
        Camera& camera = static_cast<Camera&>(Add(gameObject, ClassID::Camera));
        // Far enough for cameras placed hundreds of units above or beside the terrain, so that the
        // far plane does not cut trees off.
        camera.SetFar(10000.0f);
        return camera;
    }

    GraphicsCaps m_SavedCaps;
    std::vector<TerrainData*> m_Data;
    std::vector<Object*> m_Objects;
    Object* m_Mapper = nullptr;
    // Destroyed through its holder in m_ShaderHolders, not through this pointer.
    Shader* m_TreeShader = nullptr;
    std::vector<Material*> m_Materials;
    std::vector<Material*> m_ShaderHolders;
    std::vector<TreeRenderer*> m_Renderers;
};

// The fixture over the recording device with render textures on.
class TreeRendererTest : public WorldTest, public TreeFixture
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_Previous = GetGfxDevicePtr();
        // Set before StartTrees, so that what the fixture creates from here on meets the recording
        // device.
        SetGfxDevice(&m_Device);
        StartTrees();
        // Only after StartTrees has saved the capabilities; set earlier, these values would be
        // saved too and outlast the test.
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasRenderTextureFlagA = true; // mip maps
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.npot = kNPOTFull;
    }
    void TearDown() override
    {
        FinishTrees();
        // While the recording device is still the current one, since the surfaces were made on it.
        RenderTexture::ReleaseAll();
        // The recording device is a member and dies with the fixture, so the global pointer has to
        // be turned back before that.
        SetGfxDevice(m_Previous);
        WorldTest::TearDown();
    }

    SurfaceRecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};

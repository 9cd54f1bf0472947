/*
 * Sorts the trees of a terrain into meshes and billboards for one camera and adds the draws to it.
 * Render first settles the distances, then Traverse walks the partition: a leaf wholly past the
 * cross-fade goes to m_VisibleLeaves as one batch, while the trees of a nearer leaf go one by one
 * to m_NearTrees or to a list of extra billboards. Near trees above the limit join the extras
 * before anything is submitted. The submit steps share m_PropertyBlock, so it is filled anew for
 * each kind of draw. The partition holds copies of the database's trees and must be reloaded or
 * injected into when they change.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Terrain/TreePartition.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/WindZone.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kMaxLights = 16;
const int kLitLights = 4;

// Descending order puts the trees to give up first at the front of the list. Squared distances
// sort the same way as plain ones.
bool FartherFirst(const TreeInstance& a, const TreeInstance& b)
{
    return a.temporaryDistance > b.temporaryDistance;
}

// Falls back to world +z when there is no object or no transform, so callers get a usable
// direction in either case.
Vector3f ForwardOf(const Orrex::GameObject* gameObject)
{
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    return transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
}

bool AnyPrototypeHasMaterials(const TreeDatabase& database)
{
    for (const TreeDatabase::Prototype* prototype : database.GetPrototypes())
        for (const Material* material : prototype->materials)
            if (material != nullptr)
                return true;
    return false;
}
} // namespace

TreeRenderer* TreeRenderer::Create(TerrainData& terrainData, const Vector3f& position, int lightmapIndex)
{
    return ORREX_NEW(TreeRenderer, kMemTerrain)(terrainData, position, lightmapIndex);
}

void TreeRenderer::Cleanup(TreeRenderer* renderer)
{
    ORREX_DELETE(renderer, kMemTerrain);
}

TreeRenderer::TreeRenderer(TerrainData& terrainData, const Vector3f& position, int lightmapIndex)
    : m_TerrainSize(0.0f, 0.0f, 0.0f), m_Position(0.0f, 0.0f, 0.0f), m_LightmapIndex(lightmapIndex)
{
    TreeDatabase& database = terrainData.GetTreeDatabase();
    // Returning here leaves m_Database, m_Imposter and m_Root null. Render, ReloadTrees and
    // InvalidateImposters test for that and do nothing.
    if (!AnyPrototypeHasMaterials(database))
        return;
    m_Database = &database;
    m_TerrainSize = terrainData.GetHeightmap().GetSize();
    m_Position = position;
    // Made before the billboard material, which takes its texture.
    m_Imposter = ORREX_NEW(ImposterRenderTexture, kMemTerrain)(database);

    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? static_cast<Shader*>(mapper->FindShader("Hidden/TerrainEngine/BillboardTree")) : nullptr;
    if (shader == nullptr)
        LogString("Unable to find Hidden/TerrainEngine/BillboardTree shader");
    else
    {
        // Without the shader there is no billboard material and every tree
        // is drawn as a mesh.
        m_BillboardMaterial = Material::CreateMaterial(*shader, 13);
        const FastPropertyName mainTex("_MainTex");
        if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(mainTex))
            m_BillboardMaterial->SetTexture(mainTex, m_Imposter->GetTexture());
    }
    // Comes last because Space reads the database, size and position set above.
    RebuildPartition();
}

TreeRenderer::~TreeRenderer()
{
    // The visible leaves point into the partition, so they are released and forgotten before
    // m_Root is destroyed. Destroying the nodes releases them again, which then finds empty lists.
    for (TreePartitionNode* leaf : m_VisibleLeaves)
        leaf->ReleaseBillboards();
    m_VisibleLeaves.clear();
    for (Mesh* mesh : m_ExtraBillboardMeshes)
        Object::Destroy(mesh);
    m_ExtraBillboardMeshes.clear();
    Object::Destroy(m_BillboardMaterial);
    ORREX_DELETE(m_Imposter, kMemTerrain);
    TreePartitionNode::Destroy(m_Root);
}

TreeSpace TreeRenderer::Space() const
{
    TreeSpace space;
    // Points at the database's own list, so prototypes rebuilt there are seen at the next use
    // without a new partition.
    space.prototypes = m_Database != nullptr ? &m_Database->GetPrototypes() : nullptr;
    space.position = m_Position;
    space.size = m_TerrainSize;
    return space;
}

bool TreeRenderer::AreBillboardsOn() const
{
    return m_Imposter != nullptr && m_Imposter->IsSupported() && m_BillboardMaterial != nullptr;
}

void TreeRenderer::RebuildPartition()
{
    TreePartitionNode::Destroy(m_Root);
    m_Root = nullptr;
    // These pointers led to nodes that are now destroyed; their batch meshes went with the nodes.
    m_VisibleLeaves.clear();
    if (m_Database != nullptr && m_Database->HasTreeInstances() && !m_Database->GetTreePrototypes().empty())
        m_Root = TreePartitionNode::Build(m_Database->GetInstances(), Space());
}

void TreeRenderer::ReloadTrees()
{
    if (m_Database != nullptr)
        RebuildPartition();
}

void TreeRenderer::InjectTree(const TreeInstance& instance)
{
    // Insert adds to the partition alone. The fallback rebuilds from the database and does not use
    // the argument, so the caller must have put the tree into the database already.
    if (m_Root != nullptr && TreePartitionNode::Insert(m_Root, instance, Space()))
        return;
    ReloadTrees();
}

void TreeRenderer::InvalidateImposters()
{
    if (m_Imposter != nullptr)
        m_Imposter->InvalidateImposters();
}

void TreeRenderer::RenderShadowCasters(Camera&, const TreeRenderSettings&) {}

void TreeRenderer::SetLightGlobals(const std::vector<Light*>& lights)
{
    ShaderLang::PropertySheet* globals = ShaderLang::GetGlobalProperties();
    if (globals == nullptr)
        return;
    static const char* const directions[kLitLights] = {"_TerrainTreeLightDirections0", "_TerrainTreeLightDirections1",
                                                       "_TerrainTreeLightDirections2", "_TerrainTreeLightDirections3"};
    static const char* const colors[kLitLights] = {"_TerrainTreeLightColors0", "_TerrainTreeLightColors1",
                                                   "_TerrainTreeLightColors2", "_TerrainTreeLightColors3"};
    const int count = std::min<int>(std::min<int>((int)lights.size(), kMaxLights), kLitLights);
    // Runs over all four slots, not just the lights given, because the globals outlive this call.
    // With two lights, slots 2 and 3 are set to black, or they would keep the colours of an
    // earlier camera.
    for (int i = 0; i < kLitLights; ++i)
    {
        const Light* light = i < count ? lights[i] : nullptr;
        if (light == nullptr)
        {
            // Unused slots go dark; their directions keep older values.
            globals->SetVector(FastPropertyName(colors[i]), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
            continue;
        }
        const Vector3f d = ForwardOf(light->GetGameObjectPtr());
        // Negated to point from the tree towards the light: a light shining along (0, -1, 0) is
        // stored as (0, 1, 0).
        globals->SetVector(FastPropertyName(directions[i]), Vector4f(-d.x, -d.y, -d.z, 0.0f));
        const ColorRGBAf c = light->GetColor() * light->GetIntensity();
        globals->SetVector(FastPropertyName(colors[i]), Vector4f(c.r, c.g, c.b, c.a));
    }
}

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, const TreeRenderSettings& settings)
{
    // Reset before the early return, so the getters report zero for a render that draws nothing.
    m_MeshTreeCount = m_BillboardTreeCount = m_DrawCount = 0;
    if (m_Root == nullptr || m_Database == nullptr)
        return;
    const bool supported = RenderTexture::IsEnabled();
    // A root exists only after the constructor has made m_Imposter, so the pointer is valid here.
    // A change in render texture support replaces the imposter, and the material must then be
    // given the new texture.
    if (supported != m_Imposter->IsSupported())
    {
        ORREX_DELETE(m_Imposter, kMemTerrain);
        m_Imposter = ORREX_NEW(ImposterRenderTexture, kMemTerrain)(*m_Database);
        if (m_BillboardMaterial != nullptr)
            m_BillboardMaterial->SetTexture(FastPropertyName("_MainTex"), m_Imposter->GetTexture());
    }
    const bool billboards = AreBillboardsOn();
    float meshDistance = settings.meshDistance, billboardDistance = settings.billboardDistance;
    float crossFade = settings.crossFadeLength;
    // With both distances equal and no fade, Traverse finds no billboard trees, and trees past
    // meshDistance are left out.
    if (!billboards)
    {
        billboardDistance = meshDistance;
        crossFade = 0.0f;
    }
    meshDistance = std::min(meshDistance, billboardDistance);
    // Keeps the fade from reaching past the billboard distance. The defaults 50, 5000 and 5 give a
    // fade end of 55, squared 3025; with a billboard distance of 52 the fade shrinks to 2.
    crossFade = crossFade < 0.0f ? 0.0f : std::min(crossFade, billboardDistance - meshDistance);
    m_BillboardDistance2 = billboardDistance * billboardDistance;
    m_MeshDistance2 = meshDistance * meshDistance;
    m_CrossFadeLength = crossFade;
    m_FadeEnd2 = (meshDistance + crossFade) * (meshDistance + crossFade);

    const Vector3f p = camera.GetPosition();
    const Vector3f forward = ForwardOf(camera.GetGameObjectPtr());
    Plane planes[6];
    FrustumPlanesFromMatrix(camera.GetWorldToClipMatrix(), planes);

    // Marks last render's leaves. Those Traverse does not take up again still hold -1 afterwards,
    // and their batches are released.
    for (TreePartitionNode* leaf : m_VisibleLeaves)
        leaf->inUse = -1;
    std::vector<TreePartitionNode*> previous;
    previous.swap(m_VisibleLeaves);
    m_NearTrees.clear();
    std::vector<TreeInstance> extra;
    Traverse(*m_Root, planes, p, extra);
    for (TreePartitionNode* leaf : previous)
        if (leaf->inUse == -1)
            leaf->ReleaseBillboards();

    std::sort(m_NearTrees.begin(), m_NearTrees.end(), FartherFirst);
    // The farthest trees are the ones moved: with 60 near trees and a limit of 50, the first 10
    // become billboards. When billboards are off, the extras are not drawn at all.
    if (m_NearTrees.size() > (size_t)(uint32_t)settings.maximumMeshTrees)
    {
        const size_t surplus = m_NearTrees.size() - (size_t)(uint32_t)settings.maximumMeshTrees;
        extra.insert(extra.end(), m_NearTrees.begin(), m_NearTrees.begin() + surplus);
        m_NearTrees.erase(m_NearTrees.begin(), m_NearTrees.begin() + surplus);
    }
    // The extras come from several leaves and from the surplus, so they need one common order. The
    // batch writes its indices in list order, which makes this the drawing order.
    std::stable_sort(extra.begin(), extra.end(), FartherFirst);

    SetLightGlobals(lights);
    if (const RenderSettings* renderSettings = GetRenderSettingsPtr())
        renderSettings->SetupAmbient();

    if (billboards)
    {
        m_Imposter->UpdateImposters(camera);
        const Matrix4x4f& m = m_Imposter->GetCameraMatrix();
        const Vector2f params = m_Imposter->GetBillboardParams();
        m_PropertyBlock.Clear();
        m_PropertyBlock.AddVector(FastPropertyName("_TreeBillboardCameraRight"), Vector4f(m[0], m[1], m[2], 0.0f));
        // The w components carry the two billboard params: y with the up vector here, x with the
        // camera position below.
        m_PropertyBlock.AddVector(FastPropertyName("_TreeBillboardCameraUp"), Vector4f(m[4], m[5], m[6], params.y));
        m_PropertyBlock.AddVector(FastPropertyName("_TreeBillboardCameraFront"), Vector4f(m[8], m[9], m[10], 0.0f));
        m_PropertyBlock.AddVector(FastPropertyName("_TreeBillboardCameraPos"), Vector4f(p.x, p.y, p.z, params.x));
        m_PropertyBlock.AddVector(FastPropertyName("_TreeBillboardDistances"), Vector4f(m_BillboardDistance2, 0.0f, 0.0f, 0.0f));
        const TreeSpace space = Space();
        for (TreePartitionNode* leaf : m_VisibleLeaves)
        {
            SubmitBatch(camera, leaf->billboardMeshes, settings.layer);
            // Unusable trees stay in the leaf's list but have no visible quad, so they are not
            // counted.
            for (const TreeInstance& instance : leaf->instances)
                m_BillboardTreeCount += space.UsablePrototype(instance) != nullptr ? 1 : 0;
        }
        if (!extra.empty())
        {
            // Rebuilt at each render, since the list depends on the camera. Its trees passed
            // TreeBox in Traverse, so the whole size counts.
            BuildBatch(m_ExtraBillboardMeshes, extra, true);
            SubmitBatch(camera, m_ExtraBillboardMeshes, settings.layer);
            m_BillboardTreeCount += (int)extra.size();
        }
    }
    // Submitted after the batches because it overwrites the property block they use.
    SubmitMeshTrees(camera, forward, meshDistance, crossFade, settings.layer);
}

void TreeRenderer::Traverse(TreePartitionNode& node, const Plane* planes, const Vector3f& p,
                            std::vector<TreeInstance>& extra)
{
    const Vector3f lo = node.bounds.GetMin(), hi = node.bounds.GetMax();
    // The squared horizontal distance from the camera to the box, 0 when the camera is above,
    // below or inside it. A box 3 away in x and 4 in z gives 9 + 16 = 25. Height is ignored, as it
    // is for single trees.
    float h = 0.0f;
    if (p.x < lo.x)
        h += (lo.x - p.x) * (lo.x - p.x);
    else if (p.x > hi.x)
        h += (p.x - hi.x) * (p.x - hi.x);
    if (p.z < lo.z)
        h += (lo.z - p.z) * (lo.z - p.z);
    else if (p.z > hi.z)
        h += (p.z - hi.z) * (p.z - hi.z);
    // Nothing in the box is nearer than h, and the box encloses the tree boxes below this node, so
    // the whole subtree can be skipped.
    if (h > m_BillboardDistance2 || !IntersectAABBFrustum(node.bounds, planes))
        return;
    if (!node.IsLeaf())
    {
        // The child on the far side of the plane first.
        if (node.plane.GetDistanceToPoint(p) <= 0.0f)
        {
            Traverse(*node.left, planes, p, extra);
            Traverse(*node.right, planes, p, extra);
        }
        else
        {
            Traverse(*node.right, planes, p, extra);
            Traverse(*node.left, planes, p, extra);
        }
        return;
    }
    // Even the nearest edge of the leaf is past the fade, so the leaf goes out whole. Its trees
    // are not tested singly against the view or the billboard distance.
    if (h > m_FadeEnd2)
    {
        // Numbers the side the camera sees the leaf from. Past the high x side and within the z
        // range gives 2 + 3 = 5. The middle value 4 does not come up here, since h would be 0.
        const int column = p.x > hi.x ? 2 : (p.x <= lo.x ? 0 : 1);
        const int row = p.z > hi.z ? 0 : (p.z > lo.z ? 3 : 6);
        node.currentDirection = column + row;
        EnsureLeafBillboards(node);
        // The order holds until the camera crosses into another of these regions, so most moves
        // need no new sort.
        if (node.currentDirection != node.sortedDirection)
        {
            node.sortedDirection = node.currentDirection;
            SortBillboards(node, node.currentDirection);
        }
        return;
    }
    const TreeSpace space = Space();
    for (TreeInstance& instance : node.instances)
    {
        AABB box;
        if (!space.TreeBox(instance, box) || !IntersectAABBFrustum(box, planes))
            continue;
        const Vector3f w = space.WorldPosition(instance);
        const float d2 = (w.x - p.x) * (w.x - p.x) + (w.z - p.z) * (w.z - p.z);
        // Set on the leaf's copy before the tree is copied into a list, because both the sorting
        // and the cross-fade read it from there.
        instance.temporaryDistance = d2;
        // With the default settings a squared distance of 3000 is a near tree and 4000 an extra
        // billboard. Past the billboard distance the tree is dropped.
        if (d2 < m_FadeEnd2)
            m_NearTrees.push_back(instance);
        else if (d2 < m_BillboardDistance2)
            extra.push_back(instance);
    }
}

void TreeRenderer::SubmitBatch(Camera& camera, const std::vector<Mesh*>& meshes, int layer)
{
    for (Mesh* mesh : meshes)
    {
        // A batch whose trees are all unusable has quads but no indices.
        if (mesh->GetIndexCount() == 0)
            continue;
        // The identity matrix means the batch's vertices are already in world space.
        IntermediateRenderer* renderer = new IntermediateRenderer(Matrix4x4f::identity, mesh, PPtr<Material>(m_BillboardMaterial),
                                                                  (uint32_t)layer, true, true, 0);
        renderer->SetPropertyBlock(m_PropertyBlock);
        AddIntermediateRenderer(renderer, &camera);
        ++m_DrawCount;
    }
}

void TreeRenderer::SubmitMeshTrees(Camera& camera, const Vector3f& f, float meshDistance, float crossFade, int layer)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? (float)time->GetTimeSinceLevelLoad() : 0.0f;
    // Two different speeds, so that the sway about x and about z does not run in step.
    const float k1 = t * -4.7f, k2 = t * -4.3f;
    const float squash = AreBillboardsOn() ? m_Imposter->GetBillboardParams().y : 1.0f;
    const TreeSpace space = Space();
    const FastPropertyName bendName("_TerrainEngineBendTree"), colorName("_Color"), cutoffName("_Cutoff"),
        scaleName("_Scale"), planeName("_SquashPlaneNormal"), amountName("_SquashAmount"), windName("_Wind");
    for (const TreeInstance& instance : m_NearTrees)
    {
        const TreeDatabase::Prototype* prototype = space.UsablePrototype(instance);
        if (prototype == nullptr)
            continue;
        Mesh* mesh = prototype->mesh.Dereference();
        const Vector3f w = space.WorldPosition(instance);
        const float ws = instance.widthScale, hs = instance.heightScale;
        // Falls from 1 at meshDistance to 0 at the end of the fade. With 50 and 5, a tree at 52.5
        // gives (55 - 52.5) / 5 = 0.5. A zero fade length is caught first, as it would divide by
        // zero.
        const float fade = std::fabs(crossFade) < 1e-6f
                               ? 1.0f
                               : SmoothStep(0.0f, 1.0f, (crossFade + meshDistance - std::sqrt(instance.temporaryDistance)) / crossFade);
        const bool full = fade >= 1.0f;
        // Goes from 1 down to 0.04, so a tree at the end of the fade is almost flat but not
        // collapsed.
        const float squashAmount = fade + (1.0f - fade) * 0.04f;
        // The bend fades out too, so the tree stands upright and still by the time its billboard
        // takes over.
        const float bend = fade * prototype->bendFactor;

        const Vector3f& e = prototype->bounds.m_Extent;
        const Vector4f wind = GetWindManager().ComputeWindForce(AABB(w, Vector3f(ws * e.x, hs * e.y, ws * e.z)));
        // A horizontal axis at right angles to the wind; turning about it tips the top downwind.
        // Wind along +x gives (0, 0, -1), which moves the top towards +x.
        Vector3f axis(wind.z, 0.0f, -wind.x);
        float strength = std::sqrt(axis.x * axis.x + axis.z * axis.z);
        if (strength <= 1e-5f)
        {
            // Too little wind to normalise. The axis needs only some length, which z = 1 gives it,
            // because zero strength makes the lean angle zero.
            axis = Vector3f(wind.z, 0.0f, 1.0f);
            strength = 0.0f;
        }
        else
            axis = axis * (1.0f / strength);
        // Sampled by world position, so trees at different places sway differently, while time
        // moves the sample along.
        const float noiseX = PerlinNoiseNormalized(w.x * 0.22f + k1, w.x * 9.005f);
        const float noiseZ = PerlinNoiseNormalized(w.z * 0.22f + k2, w.z * 9.005f);
        const float a = bend * 0.017453292f * wind.w;
        const Quaternionf sway = EulerToQuaternion(Vector3f(noiseX * 0.7f * a, 0.0f, noiseZ * 0.5f * a));
        // Seven degrees for a bend and a strength of 1, converted to radians.
        const Quaternionf lean = AxisAngleToQuaternion(axis, bend * 7.0f * 0.017453292f * strength);
        Matrix4x4f bendMatrix;
        QuaternionToMatrix4x4(lean * sway, bendMatrix);
        Matrix4x4f objectMatrix;
        // The matrix only moves the tree. Bend and scale reach the shader as properties, so the
        // scaled bounds have to be passed separately.
        objectMatrix.SetTranslate(w);

        // Integer product of two bytes scaled back to a byte: 255 and 255 stay 255, while 128 and
        // 128 give 64.
        const ColorRGBA32 c32((uint8_t)(instance.color.r * instance.lightmapColor.r / 255),
                              (uint8_t)(instance.color.g * instance.lightmapColor.g / 255),
                              (uint8_t)(instance.color.b * instance.lightmapColor.b / 255),
                              (uint8_t)(instance.color.a * instance.lightmapColor.a / 255));
        const ColorRGBAf c(c32.r / 255.0f, c32.g / 255.0f, c32.b / 255.0f, c32.a / 255.0f);
        const AABB& mb = mesh->GetBounds();
        // Raising the centre by (hs - 1) times the extent keeps the bottom in place. Centre 5 and
        // extent 5 at height scale 2 become 10 and 10, so the box spans 0 to 20 instead of 0 to
        // 10.
        const AABB local(Vector3f(mb.m_Center.x, mb.m_Center.y + (hs - 1.0f) * mb.m_Extent.y, mb.m_Center.z),
                         Vector3f(ws * mb.m_Extent.x, hs * mb.m_Extent.y, ws * mb.m_Extent.z));
        // Submeshes without a material and materials without a submesh are left out. The colour
        // and cutoff lists are read with the same index, so they must be at least as long as the
        // materials.
        const int submeshes = std::min<int>(mesh->GetSubMeshCount(), (int)prototype->materials.size());
        bool drawn = false;
        for (int i = 0; i < submeshes; ++i)
        {
            Material* material = prototype->materials[i];
            if (material == nullptr)
                continue;
            const ColorRGBAf& own = prototype->originalMaterialColors[i];
            m_PropertyBlock.Clear();
            m_PropertyBlock.AddMatrix(bendName, bendMatrix);
            m_PropertyBlock.AddVector(colorName, Vector4f(c.r * own.r, c.g * own.g, c.b * own.b, c.a * own.a));
            // Undoes the stored inverse: a cutoff of 0.25 is kept as 2 and comes back as 0.25, and
            // the default 1 gives 0.5.
            m_PropertyBlock.AddFloat(cutoffName, 0.5f / prototype->inverseAlphaCutoff[i]);
            m_PropertyBlock.AddVector(scaleName, Vector4f(ws, hs, ws, 1.0f));
            m_PropertyBlock.AddVector(planeName, Vector4f(f.x, f.y, f.z, prototype->treeWidth * ws * 0.5f * squash));
            m_PropertyBlock.AddFloat(amountName, squashAmount);
            m_PropertyBlock.AddVector(windName, wind);
            IntermediateRenderer* renderer =
                new IntermediateRenderer(objectMatrix, mesh, local, PPtr<Material>(material), (uint32_t)layer, full, full, i);
            // Only whether the index is -1 matters here; the index itself is not passed on.
            renderer->SetLightmapIndex(m_LightmapIndex == -1 ? kNoLightmapIndexByte : kLightmapIndexScaleByte);
            renderer->SetPropertyBlock(m_PropertyBlock);
            AddIntermediateRenderer(renderer, &camera);
            ++m_DrawCount;
            drawn = true;
        }
        // Counts a tree once however many submeshes it draws, and not at all when its materials
        // are all null.
        m_MeshTreeCount += drawn ? 1 : 0;
    }
}

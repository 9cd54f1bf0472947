/*
 * Runs cloth as a Bullet soft body: mesh points become nodes, unique triangle edges become links
 * and triangles become faces. Setters check a value, keep it in m_Desc and push it to Bullet
 * through the Apply methods. In a substep BeginSubstep pins particles and adds forces before
 * Bullet moves them, RecordBodyVelocities notes the rigid bodies before the soft solve, and
 * EndSubstep scales what they received, then collides, constrains and tears. EndSimulate closes
 * the whole step by dropping queued forces and deciding on sleep, and WriteResults copies the
 * particles into the caller's buffers.
 */
#include "Platform/physicskit/PhysicsKitCloth.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitBullet.h"
#include "Platform/physicskit/PhysicsKitClothMesh.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace
{
// NaN and infinities fail the finite test, so a caller needs no check of its own for them. Both
// ends of the range are allowed.
bool InRange(float value, float low, float high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// The bytes are copied instead of cast to a float pointer, so the caller's buffer may have any
// stride and alignment. The stride is in bytes, and the product is taken in size_t so that a large
// index does not wrap at 32 bits.
btVector3 ReadVector(const void* base, uint32_t stride, uint32_t index)
{
    float v[3];
    std::memcpy(v, static_cast<const uint8_t*>(base) + (size_t)index * stride, sizeof(v));
    return btVector3(v[0], v[1], v[2]);
}

void WriteVector(void* base, uint32_t stride, uint32_t index, const btVector3& value)
{
    const float v[3] = {value.x(), value.y(), value.z()};
    std::memcpy(static_cast<uint8_t*>(base) + (size_t)index * stride, v, sizeof(v));
}

// With sixteenBit the value is cut to its low 16 bits, which loses nothing while particle indices
// stay below 65536.
void WriteIndex(void* base, uint32_t stride, uint32_t index, uint32_t value, bool sixteenBit)
{
    uint8_t* at = static_cast<uint8_t*>(base) + (size_t)index * stride;
    if (sixteenBit)
    {
        const uint16_t v = (uint16_t)value;
        std::memcpy(at, &v, sizeof(v));
    }
    else
        std::memcpy(at, &value, sizeof(value));
}

btVector3 RestPosition(const std::vector<float>& rest, int node)
{
    return btVector3(rest[(size_t)node * 3], rest[(size_t)node * 3 + 1], rest[(size_t)node * 3 + 2]);
}

// Plain pointer arithmetic: the node must be an element of this body's m_nodes array, which Bullet
// keeps contiguous. Any index obtained this way matches the per-particle arrays such as m_Masses
// and m_Parents.
int NodeIndex(const btSoftBody& body, const btSoftBody::Node* node)
{
    return (int)(node - &body.m_nodes[0]);
}

// Every edge shared by exactly two triangles.
bool IsClosed(const PhysicsKitClothMesh& mesh)
{
    // Edges are keyed with the smaller index first, so both windings of a side count as the same
    // edge. A tetrahedron has 4 triangles and 12 sides, which fall on 6 edges counted twice each:
    // closed. A flat quad of two triangles has four outer edges counted once: open. A mesh with no
    // triangles is open too.
    std::map<std::pair<uint16_t, uint16_t>, int> edges;
    const uint16_t* t = mesh.GetTriangles();
    for (uint32_t i = 0; i < mesh.GetTriangleCount(); ++i)
        for (int k = 0; k < 3; ++k)
        {
            const uint16_t a = t[i * 3 + k], b = t[i * 3 + (k + 1) % 3];
            ++edges[std::minmax(a, b)];
        }
    for (const auto& edge : edges)
        if (edge.second != 2)
            return false;
    return !edges.empty();
}
} // namespace

PhysicsKitClothMeshDesc::PhysicsKitClothMeshDesc()
    : numVertices(0), numTriangles(0), pointStrideBytes(0), triangleStrideBytes(0), points(nullptr),
      triangles(nullptr), flags(0)
{
}

bool PhysicsKitClothMeshDesc::IsValid() const
{
    // More than 65536 points could not be named by the 16-bit indices that the mesh hands out
    // through GetTriangles.
    if (numVertices == 0 || numTriangles == 0 || points == nullptr || triangles == nullptr || numVertices > 65536)
        return false;
    if (pointStrideBytes < 12)
        return false;
    // A triangle is three indices, so its stride is at least 3 x 2 = 6 bytes with 16-bit indices
    // and 3 x 4 = 12 bytes otherwise.
    return triangleStrideBytes >= ((flags & kClothMesh16BitIndices) ? 6u : 12u);
}

PhysicsKitMeshData::PhysicsKitMeshData()
    : verticesPosBegin(nullptr), verticesNormalBegin(nullptr), verticesPosByteStride(0), verticesNormalByteStride(0),
      maxVertices(0), numVerticesPtr(nullptr), indicesBegin(nullptr), indicesByteStride(0), maxIndices(0),
      numIndicesPtr(nullptr), parentIndicesBegin(nullptr), parentIndicesByteStride(0), maxParentIndices(0),
      numParentIndicesPtr(nullptr), dirtyBufferFlagsPtr(nullptr), flags(0)
{
}

PhysicsKitClothDesc::PhysicsKitClothDesc()
    : clothMesh(nullptr), thickness(0.01f), selfCollisionThickness(0.2f), density(1.0f), bendingStiffness(1.0f),
      stretchingStiffness(1.0f), dampingCoefficient(0.5f), friction(0.5f), pressure(1.0f), tearFactor(1.5f),
      collisionResponseCoefficient(0.2f), attachmentResponseCoefficient(0.2f), attachmentTearFactor(1.5f),
      solverIterations(5), wakeUpCounter(0.4f), sleepLinearVelocity(-1.0f), collisionGroup(0),
      flags(kClothDefaultFlags), userData(nullptr)
{
}

bool PhysicsKitClothDesc::IsValid() const
{
    if (clothMesh == nullptr || !IsFinitePose(globalPose))
        return false;
    // These tests are written as negated comparisons because every comparison with NaN is false:
    // !(x > 0) refuses NaN, while x <= 0 would let it through.
    if (!(thickness > 0.0f) || !(selfCollisionThickness > 0.0f) || !(density > 0.0f) || !std::isfinite(density))
        return false;
    if (!InRange(bendingStiffness, 0.0f, 1.0f) || !(stretchingStiffness > 0.0f) || stretchingStiffness > 1.0f)
        return false;
    if (!InRange(dampingCoefficient, 0.0f, 1.0f) || !InRange(friction, 0.0f, 1.0f) || !(pressure >= 0.0f))
        return false;
    if (!(tearFactor > 1.0f) || !(attachmentTearFactor > 1.0f) || !(collisionResponseCoefficient >= 0.0f))
        return false;
    if (!InRange(attachmentResponseCoefficient, 0.0f, 1.0f) || solverIterations < 1)
        return false;
    if ((flags & kClothTearable) && !clothMesh->IsTearable())
        return false;
    return collisionGroup >= 0 && collisionGroup <= 31;
}

// The order of the steps matters: links and faces need the nodes, masses need the faces, inverse
// masses need the masses, and the link constants need the inverse masses. The body joins the world
// last, once it is complete. The desc must have passed IsValid, as the mesh is used here without a
// check.
PhysicsKitCloth::PhysicsKitCloth(PhysicsKitScene& scene, const PhysicsKitClothDesc& desc)
    : userData(desc.userData), m_Scene(scene), m_Desc(desc), m_Body(nullptr), m_InWorld(false), m_Closed(false), m_Sleeping(false),
      m_WakeCounter(desc.wakeUpCounter), m_TearCount(0), m_BendingMaterial(nullptr)
{
    const PhysicsKitClothMesh& mesh = *desc.clothMesh;
    const btTransform pose = ToBullet(desc.globalPose);
    const uint32_t pointCount = mesh.GetPointCount();
    std::vector<btVector3> points(pointCount);
    m_RestPositions.resize((size_t)pointCount * 3);
    for (uint32_t i = 0; i < pointCount; ++i)
    {
        const float* p = mesh.GetPoints() + (size_t)i * 3;
        points[i] = pose * btVector3(p[0], p[1], p[2]);
        // Rest positions are kept in world space, after the pose. Link rest lengths are taken from
        // their differences, so where the cloth was placed does not affect them.
        for (int k = 0; k < 3; ++k)
            m_RestPositions[(size_t)i * 3 + k] = points[i][k];
    }
    // Bullet's own helper keeps a table of node x node flags: 1.6 GB for a
    // 40,000-point cloth. Links come from a set of edges instead.
    btSoftRigidDynamicsWorld& world = scene.GetSoftWorld();
    m_Body = new btSoftBody(&world.getWorldInfo(), (int)pointCount, points.data(), nullptr);
    const uint16_t* t = mesh.GetTriangles();
    std::set<std::pair<uint16_t, uint16_t>> edges;
    for (uint32_t f = 0; f < mesh.GetTriangleCount(); ++f)
        for (int k = 0; k < 3; ++k)
        {
            const std::pair<uint16_t, uint16_t> edge = std::minmax(t[f * 3 + k], t[f * 3 + (k + 1) % 3]);
            if (edges.insert(edge).second)
                m_Body->appendLink(edge.first, edge.second);
        }
    for (uint32_t f = 0; f < mesh.GetTriangleCount(); ++f)
        m_Body->appendFace(t[f * 3], t[f * 3 + 1], t[f * 3 + 2]);
    // Splits append particles: the room is reserved now, so that no node
    // moves while links and faces point at it.
    const uint32_t room = std::max<uint32_t>(pointCount, TearRoom());
    // Growing the node array moves it in memory. The body's node pointers are turned into indices
    // first and back into pointers after, or links and faces would point into the freed array.
    m_Body->pointersToIndices();
    m_Body->m_nodes.reserve((int)room);
    m_Body->indicesToPointers();
    // The user index marks the collision object as a cloth and the user pointer leads back to this
    // instance.
    m_Body->setUserPointer(this);
    m_Body->setUserIndex(kClothObjectIndex);

    btScalar area = 0.0f;
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        area += 0.5f * (face.m_n[1]->m_x - face.m_n[0]->m_x).cross(face.m_n[2]->m_x - face.m_n[0]->m_x).length();
    }
    // Each triangle's mass shared by its three corners.
    m_Masses.assign(pointCount, 0.0f);
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        const float a = 0.5f * (face.m_n[1]->m_x - face.m_n[0]->m_x).cross(face.m_n[2]->m_x - face.m_n[0]->m_x).length();
        // A triangle of area 0.5 at density 1 weighs 0.5, so it adds about 0.167 to each corner. A
        // point shared by six such triangles ends up with 1.0.
        for (int k = 0; k < 3; ++k)
            m_Masses[NodeIndex(*m_Body, face.m_n[k])] += desc.density * a / 3.0f;
    }
    // A point in no triangle, or only in triangles without area, has gathered no mass, and
    // RefreshMass divides by it. It gets the average mass per point instead, or the bare density
    // when the whole mesh has no area.
    const float fallback = area > 0.0f ? desc.density * area / (float)pointCount : desc.density;
    for (float& m : m_Masses)
        if (!(m > 0.0f))
            m = fallback;
    m_Parents.resize(pointCount);
    for (uint32_t i = 0; i < pointCount; ++i)
        m_Parents[i] = (uint16_t)i;
    m_StaticHolds.assign(pointCount, 0);
    m_SkinPinned.assign(pointCount, false);
    for (uint32_t i = 0; i < pointCount; ++i)
        RefreshMass((int)i);

    m_Closed = IsClosed(mesh);
    // Bullet's own pass covers only rigid shapes tested against the nodes by signed distance.
    // Concave shapes and the cloth itself are handled by CollideConcave and CollideSelf in
    // EndSubstep.
    m_Body->m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
    m_Body->m_cfg.aeromodel = btSoftBody::eAeroModel::V_Point;
    // Bending links get a material of their own. It carries their separate stiffness and is also
    // the mark by which ApplyBending and the loop below tell them from edge links.
    m_BendingMaterial = m_Body->appendMaterial();
    ApplyMaterial();
    ApplyBending();
    // For each particle, the average length of the edge links that meet at it. Bending links are
    // left out because they span two edges: a particle with edge links of 0.1 and 0.3 gets 0.2. A
    // particle without links keeps 0.
    m_RestLinkLength.assign(pointCount, 0.0f);
    std::vector<int> linkCount(pointCount, 0);
    for (int l = 0; l < m_Body->m_links.size(); ++l)
    {
        const btSoftBody::Link& link = m_Body->m_links[l];
        if (link.m_material != m_BendingMaterial)
            for (int k = 0; k < 2; ++k)
            {
                const int n = NodeIndex(*m_Body, link.m_n[k]);
                m_RestLinkLength[n] += (link.m_n[0]->m_x - link.m_n[1]->m_x).length();
                ++linkCount[n];
            }
    }
    for (uint32_t i = 0; i < pointCount; ++i)
        if (linkCount[i] > 0)
            m_RestLinkLength[i] /= (float)linkCount[i];
    // The reference is held until the destructor, since m_Desc.clothMesh is still read by
    // setFlags, TearRoom and EndSubstep after construction.
    m_Desc.clothMesh->AddReference();
    ApplyPresence();
}

PhysicsKitCloth::~PhysicsKitCloth()
{
    // A sleeping or static cloth has already left the world. One still in it must be removed
    // before the delete, or the world would keep a pointer to a destroyed body.
    if (m_InWorld)
        m_Scene.GetSoftWorld().removeSoftBody(m_Body);
    delete m_Body;
    m_Desc.clothMesh->RemoveReference();
}

void PhysicsKitCloth::Refuse(const char* message) const
{
    m_Scene.Refuse(message);
}

uint32_t PhysicsKitCloth::getNumberOfParticles() const
{
    return (uint32_t)m_Body->m_nodes.size();
}

// The largest number of particles that tearing may lead to, original points included. It is
// bounded by the caller's output buffers: with maxVertices 2000 and maxParentIndices 1500 the
// answer is 1500. It is 0 when the mesh cannot tear or there is no position buffer, and it can be
// below the present particle count, which is why the constructor takes the larger of the two.
uint32_t PhysicsKitCloth::TearRoom() const
{
    if (!m_Desc.clothMesh->IsTearable() || m_Desc.meshData.verticesPosBegin == nullptr)
        return 0;
    uint32_t room = m_Desc.meshData.maxVertices;
    if (m_Desc.meshData.parentIndicesBegin != nullptr)
        room = std::min(room, m_Desc.meshData.maxParentIndices);
    // 16-bit indices name at most 65536 particles.
    return std::min<uint32_t>(room, 65536);
}

bool PhysicsKitCloth::IsStepped() const
{
    return !m_Sleeping && !(m_Desc.flags & kClothStatic);
}

// Brings the body's place in the world in line with the sleep state and the flags. m_InWorld
// remembers the last outcome, so a repeated call neither adds nor removes the body twice. Callers
// change m_Sleeping or m_Desc first and then call this.
void PhysicsKitCloth::ApplyPresence()
{
    const bool wanted = IsStepped();
    btSoftRigidDynamicsWorld& world = m_Scene.GetSoftWorld();
    if (wanted && !m_InWorld)
        world.addSoftBody(m_Body);
    else if (!wanted && m_InWorld)
        world.removeSoftBody(m_Body);
    else if (wanted && m_Body->getBroadphaseHandle() != nullptr)
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(m_Body->getBroadphaseHandle(),
                                                                             world.getDispatcher());
    m_InWorld = wanted;
}

// Pushes all tunable values at once, so each setter can change one field of m_Desc and call this.
// Damping and pressure go to Bullet as 0 while their flag is off; the stored value survives and
// returns with the flag.
void PhysicsKitCloth::ApplyMaterial()
{
    btSoftBody::Config& cfg = m_Body->m_cfg;
    m_Body->m_materials[0]->m_kLST = m_Desc.stretchingStiffness;
    static_cast<btSoftBody::Material*>(m_BendingMaterial)->m_kLST = m_Desc.bendingStiffness;
    cfg.kDP = (m_Desc.flags & kClothDamping) ? m_Desc.dampingCoefficient : 0.0f;
    cfg.kDF = m_Desc.friction;
    // Bullet divides by the enclosed volume: an open mesh encloses none.
    cfg.kPR = (m_Desc.flags & kClothPressure) && m_Closed ? m_Desc.pressure : 0.0f;
    cfg.piterations = m_Desc.solverIterations;
    m_Body->getCollisionShape()->setMargin(m_Desc.thickness);
    // Bullet keeps a constant for each link computed from stiffness and inverse masses, so a new
    // stiffness has no effect until this has run.
    m_Body->updateLinkConstants();
}

// Adds or removes the bending links so that they match the flag. It looks at the links themselves
// to see whether any exist, so calling it again with the flag unchanged adds no duplicates.
void PhysicsKitCloth::ApplyBending()
{
    btSoftBody::Material* bending = static_cast<btSoftBody::Material*>(m_BendingMaterial);
    bool has = false;
    for (int l = 0; l < m_Body->m_links.size() && !has; ++l)
        has = m_Body->m_links[l].m_material == bending;
    const bool wanted = (m_Desc.flags & kClothBending) != 0;
    if (wanted && !has)
    {
        // A link to every particle two links away that is not a neighbour
        // (Bullet's own generator keeps a node x node table).
        const int count = m_Body->m_nodes.size();
        std::vector<std::vector<int>> neighbours((size_t)count);
        for (int l = 0; l < m_Body->m_links.size(); ++l)
        {
            const int a = NodeIndex(*m_Body, m_Body->m_links[l].m_n[0]);
            const int b = NodeIndex(*m_Body, m_Body->m_links[l].m_n[1]);
            neighbours[a].push_back(b);
            neighbours[b].push_back(a);
        }
        // mark[c] == a means that c is a itself, a neighbour of a, or already linked from a;
        // storing a as the stamp saves clearing the array for each particle. For triangles 0-1-2
        // and 1-3-2, particle 0 has neighbours 1 and 2. It reaches 3 through 1 and links 0-3, then
        // meets 3 again through 2 and skips it. The test c > a keeps 3 from adding the same link
        // back.
        std::vector<int> mark((size_t)count, -1);
        for (int a = 0; a < count; ++a)
        {
            for (int b : neighbours[a])
                mark[b] = a;
            mark[a] = a;
            for (int b : neighbours[a])
                for (int c : neighbours[b])
                    if (c > a && mark[c] != a)
                    {
                        mark[c] = a;
                        m_Body->appendLink(a, c, bending);
                        m_Body->m_links[m_Body->m_links.size() - 1].m_bbending = 1;
                    }
        }
    }
    else if (!wanted && has)
    {
        // Edge links are moved to the front in their old order, then the tail is popped.
        int kept = 0;
        for (int l = 0; l < m_Body->m_links.size(); ++l)
            if (m_Body->m_links[l].m_material != bending)
                m_Body->m_links[kept++] = m_Body->m_links[l];
        while (m_Body->m_links.size() > kept)
            m_Body->m_links.pop_back();
    }
    RefreshLinks();
}

// Needed after every change to the set of links, because appending one asks Bullet for a deferred
// refresh. That refresh is cancelled, so the parts of it still wanted, areas and link constants,
// are run by hand around the loop.
void PhysicsKitCloth::RefreshLinks()
{
    // Bullet would take the present lengths as rest lengths; a stretched
    // cloth keeps those of its mesh.
    m_Body->m_bUpdateRtCst = false;
    m_Body->updateArea();
    for (int l = 0; l < m_Body->m_links.size(); ++l)
    {
        btSoftBody::Link& link = m_Body->m_links[l];
        const btVector3 a = RestPosition(m_RestPositions, NodeIndex(*m_Body, link.m_n[0]));
        const btVector3 b = RestPosition(m_RestPositions, NodeIndex(*m_Body, link.m_n[1]));
        link.m_rl = (a - b).length();
        // Bullet's link solver compares squared lengths, so the square is stored beside the
        // length: 0.1 gives 0.01.
        link.m_c1 = link.m_rl * link.m_rl;
    }
    m_Body->updateLinkConstants();
}

// A particle is fixed while a static attachment holds it or the skin pins it, and both reasons
// must end before it moves again. Bullet reads an inverse mass of 0 as immovable. The real mass
// stays in m_Masses, from which the inverse is restored.
void PhysicsKitCloth::RefreshMass(int node)
{
    const bool fixed = m_StaticHolds[node] > 0 || m_SkinPinned[node];
    m_Body->m_nodes[node].m_im = fixed ? 0.0f : 1.0f / m_Masses[node];
}

void PhysicsKitCloth::setBendingStiffness(float value)
{
    if (!InRange(value, 0.0f, 1.0f))
        return Refuse("setBendingStiffness: the value must be in 0..1");
    m_Desc.bendingStiffness = value;
    ApplyMaterial();
}

void PhysicsKitCloth::setStretchingStiffness(float value)
{
    if (!(value > 0.0f) || value > 1.0f)
        return Refuse("setStretchingStiffness: the value must be in (0, 1]");
    m_Desc.stretchingStiffness = value;
    ApplyMaterial();
}

void PhysicsKitCloth::setDampingCoefficient(float value)
{
    if (!InRange(value, 0.0f, 1.0f))
        return Refuse("setDampingCoefficient: the value must be in 0..1");
    m_Desc.dampingCoefficient = value;
    ApplyMaterial();
}

void PhysicsKitCloth::setFriction(float value)
{
    if (!InRange(value, 0.0f, 1.0f))
        return Refuse("setFriction: the value must be in 0..1");
    m_Desc.friction = value;
    ApplyMaterial();
}

void PhysicsKitCloth::setPressure(float value)
{
    if (!(value >= 0.0f) || !std::isfinite(value))
        return Refuse("setPressure: the value must be 0 or more");
    m_Desc.pressure = value;
    ApplyMaterial();
}

void PhysicsKitCloth::setTearFactor(float value)
{
    if (!(value > 1.0f) || !std::isfinite(value))
        return Refuse("setTearFactor: the value must be above 1");
    m_Desc.tearFactor = value;
}

void PhysicsKitCloth::setAttachmentTearFactor(float value)
{
    if (!(value > 1.0f) || !std::isfinite(value))
        return Refuse("setAttachmentTearFactor: the value must be above 1");
    m_Desc.attachmentTearFactor = value;
}

void PhysicsKitCloth::setAttachmentResponseCoefficient(float value)
{
    if (!InRange(value, 0.0f, 1.0f))
        return Refuse("setAttachmentResponseCoefficient: the value must be in 0..1");
    m_Desc.attachmentResponseCoefficient = value;
}

void PhysicsKitCloth::setCollisionResponseCoefficient(float value)
{
    if (!(value >= 0.0f) || !std::isfinite(value))
        return Refuse("setCollisionResponseCoefficient: the value must be 0 or more");
    m_Desc.collisionResponseCoefficient = value;
}

void PhysicsKitCloth::setThickness(float value)
{
    if (!(value > 0.0f) || !std::isfinite(value))
        return Refuse("setThickness: the value must be above 0");
    m_Desc.thickness = value;
    ApplyMaterial();
}

void PhysicsKitCloth::setSelfCollisionThickness(float value)
{
    if (!(value > 0.0f) || !std::isfinite(value))
        return Refuse("setSelfCollisionThickness: the value must be above 0");
    m_Desc.selfCollisionThickness = value;
}

void PhysicsKitCloth::setSolverIterations(int iterations)
{
    if (iterations < 1)
        return Refuse("setSolverIterations: at least 1");
    m_Desc.solverIterations = iterations;
    ApplyMaterial();
}

void PhysicsKitCloth::setGroup(int group)
{
    if (group < 0 || group > 31)
        return Refuse("setGroup: groups are 0..31");
    m_Desc.collisionGroup = group;
    ApplyPresence();
}

// Unlike the other setters, a refusal here does not end the call: only the tearable bit is dropped
// and the remaining flags still take effect. m_Desc.flags is written before the Apply methods run,
// since they read it from there.
void PhysicsKitCloth::setFlags(uint32_t flags)
{
    if ((flags & kClothTearable) && !m_Desc.clothMesh->IsTearable())
    {
        Refuse("setFlags: the cloth mesh was not cooked tearable");
        flags &= ~(uint32_t)kClothTearable;
    }
    const uint32_t changed = m_Desc.flags ^ flags;
    m_Desc.flags = flags;
    ApplyMaterial();
    if (changed & kClothBending)
        ApplyBending();
    ApplyPresence();
}

void PhysicsKitCloth::wakeUp(float wakeCounter)
{
    m_WakeCounter = wakeCounter;
    m_Sleeping = false;
    ApplyPresence();
}

// Velocities are cleared so that the cloth starts from rest when it is woken. Without that it
// would resume the motion it had when it left the world.
void PhysicsKitCloth::putToSleep()
{
    m_Sleeping = true;
    m_WakeCounter = 0.0f;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Body->m_nodes[i].m_v.setZero();
    ApplyPresence();
}

// One solid shape in a group that may meet the cloth's group is enough, so the answer is for the
// actor as a whole and not for each shape. An actor without solid shapes never collides.
bool PhysicsKitCloth::CollidesWith(const PhysicsKitActor& actor) const
{
    if ((m_Desc.flags & kClothDisableCollision) || actor.readActorFlag(kActorDisableCollision))
        return false;
    for (int i = 0; i < actor.getNbShapes(); ++i)
    {
        const PhysicsKitShape& shape = *actor.getShapes()[i];
        if (!shape.isTrigger() && m_Scene.getGroupCollisionFlag(m_Desc.collisionGroup, shape.getGroup()))
            return true;
    }
    return false;
}

namespace
{
struct AnyNode : btDbvt::ICollide
{
    void Process(const btDbvtNode*) override { found = true; }
    bool found = false;
};
} // namespace

// A sleeping cloth is out of the world, so Bullet finds no contacts for it and the test is made
// here. Static actors and sleeping bodies do not wake it. The bounds of the whole cloth sort out
// distant bodies cheaply; the node tree then tells whether the box reaches any particle and not
// just the empty space between them.
void PhysicsKitCloth::WakeIfHit(PhysicsKitActor* const* actors, int count, float elapsed)
{
    if (!m_Sleeping || (m_Desc.flags & (kClothStatic | kClothDisableCollision)) || m_Body->m_ndbvt.m_root == nullptr)
        return;
    const btVector3 margin(m_Desc.thickness, m_Desc.thickness, m_Desc.thickness);
    const btVector3 clothLow = m_Body->m_bounds[0] - margin, clothHigh = m_Body->m_bounds[1] + margin;
    for (int i = 0; i < count; ++i)
    {
        const PhysicsKitActor& actor = *actors[i];
        const btRigidBody* body = actor.GetBody();
        if (body == nullptr || actor.isSleeping() || !CollidesWith(actor))
            continue;
        btVector3 low, high;
        body->getCollisionShape()->getAabb(body->getWorldTransform(), low, high);
        // The box is stretched along the linear motion only on the side it moves to. At 10 m/s
        // along x and 0.02 s elapsed, high.x grows by 0.2 and low.x stays, so a fast body is
        // noticed before it has passed through.
        const btVector3 motion = body->getLinearVelocity() * elapsed;
        low.setMin(low + motion);
        high.setMax(high + motion);
        low -= margin;
        high += margin;
        if (!TestAabbAgainstAabb2(low, high, clothLow, clothHigh))
            continue;
        AnyNode any;
        m_Body->m_ndbvt.collideTV(m_Body->m_ndbvt.m_root, btDbvtVolume::FromMM(low, high), any);
        if (any.found)
            return wakeUp(m_Desc.wakeUpCounter);
    }
}

// The force is only queued here. ApplyForces uses the queue in every substep and EndSimulate
// empties it. A radius of 0 or less means the nearest free particle alone. The call does not wake
// a sleeping cloth.
void PhysicsKitCloth::addDirectedForceAtPos(const PhysicsKitVec3& position, const PhysicsKitVec3& force,
                                            float radius, int mode)
{
    if (mode < kForce || mode > kAcceleration || !std::isfinite(radius))
        return Refuse("addDirectedForceAtPos: unknown mode or radius not finite");
    m_Forces.push_back({position, force, radius, mode});
}

// The buffer must hold one position for each present particle, which after tearing can be more
// than the mesh has points.
void PhysicsKitCloth::setPositions(const void* positions, uint32_t stride)
{
    if (positions == nullptr || stride < 12)
        return Refuse("setPositions: no positions or a stride below 12");
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        // m_q is the position Bullet measures the step's motion from. Setting it together with m_x
        // keeps the jump from turning into velocity.
        node.m_x = node.m_q = ReadVector(positions, stride, (uint32_t)i);
        node.m_v.setZero();
    }
    m_Body->updateBounds();
}

namespace
{
void CopyVectors(const void* source, uint32_t stride, int count, std::vector<float>& out)
{
    out.resize((size_t)count * 3);
    for (int i = 0; i < count; ++i)
        std::memcpy(&out[(size_t)i * 3], static_cast<const uint8_t*>(source) + (size_t)i * stride, 12);
}
} // namespace

void PhysicsKitCloth::setConstrainPositions(const void* positions, uint32_t stride)
{
    if (positions == nullptr || stride < 12)
        return Refuse("setConstrainPositions: no positions or a stride below 12");
    // The values are copied, so the caller's buffer is free after the call. The count is that of
    // the particles at this moment; ApplyConstraints stops at the shorter of the arrays.
    CopyVectors(positions, stride, m_Body->m_nodes.size(), m_ConstrainPositions);
}

void PhysicsKitCloth::setConstrainNormals(const void* normals, uint32_t stride)
{
    if (normals == nullptr || stride < 12)
        return Refuse("setConstrainNormals: no normals or a stride below 12");
    CopyVectors(normals, stride, m_Body->m_nodes.size(), m_ConstrainNormals);
}

void PhysicsKitCloth::setConstrainCoefficients(const void* coefficients, uint32_t stride)
{
    if (coefficients == nullptr || stride < 16)
        return Refuse("setConstrainCoefficients: no coefficients or a stride below 16");
    const int count = m_Body->m_nodes.size();
    // Four floats for each particle, used by ApplyConstraints: the greatest distance from the
    // skin, the bias of that limit along the normal, then the radius of the sphere behind the skin
    // and the distance of its centre.
    m_Coefficients.resize((size_t)count * 4);
    for (int i = 0; i < count; ++i)
        std::memcpy(&m_Coefficients[(size_t)i * 4], static_cast<const uint8_t*>(coefficients) + (size_t)i * stride, 16);
}

void PhysicsKitCloth::BeginSubstep(float, int substep, int substeps)
{
    ApplyConstraints(true);
    ApplyForces(substep, substeps);
}

// Runs in every substep because Bullet clears the node forces once it has used them. Kinds that
// act over time go into m_f, while impulses and velocity changes go straight into the velocity.
void PhysicsKitCloth::ApplyForces(int substep, int substeps)
{
    const btVector3 gravity = m_Scene.GetSoftWorld().getWorldInfo().m_gravity;
    btVector3 acceleration = ToBullet(m_Desc.externalAcceleration);
    // Bullet gives gravity to every soft body in the world. With the flag off the opposite
    // acceleration is added, so that the two cancel.
    if (!(m_Desc.flags & kClothGravity))
        acceleration -= gravity;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        if (m_Body->m_nodes[i].m_im > 0.0f)
            m_Body->m_nodes[i].m_f += acceleration * m_Masses[i];

    for (const PendingForce& pending : m_Forces)
    {
        const btVector3 at = ToBullet(pending.position);
        const btVector3 force = ToBullet(pending.force);
        auto apply = [&](int i, const btVector3& share) {
            btSoftBody::Node& node = m_Body->m_nodes[i];
            switch (pending.mode)
            {
            case kForce: node.m_f += share; break;
            case kAcceleration: node.m_f += share * m_Masses[i]; break;
            // Plain impulses act whole in the first substep, and the smooth kinds are spread over
            // all of them. A smooth impulse of 6 on a particle of inverse mass 0.5 adds 6 x 0.5 /
            // 3 = 1 in each of three substeps, 3 in total.
            case kImpulse: if (substep == 0) node.m_v += share * node.m_im; break;
            case kVelocityChange: if (substep == 0) node.m_v += share; break;
            case kSmoothImpulse: node.m_v += share * node.m_im / (float)substeps; break;
            case kSmoothVelocityChange: node.m_v += share / (float)substeps; break;
            }
        };
        int nearest = -1;
        float nearestDistance = std::numeric_limits<float>::max();
        for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        {
            if (m_Body->m_nodes[i].m_im <= 0.0f)
                continue;
            const float d = (m_Body->m_nodes[i].m_x - at).length();
            if (pending.radius <= 0.0f)
            {
                if (d < nearestDistance)
                    nearestDistance = d, nearest = i;
            }
            else if (d < pending.radius)
                apply(i, force * (1.0f - d / pending.radius));
        }
        if (nearest >= 0)
            apply(nearest, force);
    }
}

// Ties particles to the caller's skin positions and runs twice in a substep. Before the step it
// only places the pinned particles, so that the solve pulls the others towards the new skin; after
// it, pinned particles are placed again and the free ones are brought back within their limits.
void PhysicsKitCloth::ApplyConstraints(bool beforeStep)
{
    const int count = std::min<int>(m_Body->m_nodes.size(), (int)(m_Coefficients.size() / 4));
    if (m_ConstrainPositions.empty() || count == 0)
        return;
    const bool withNormals = m_ConstrainNormals.size() >= (size_t)count * 3;
    for (int i = 0; i < count && (size_t)i * 3 < m_ConstrainPositions.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        const float* c = &m_Coefficients[(size_t)i * 4];
        const btVector3 skin = RestPosition(m_ConstrainPositions, i);
        const float maxDistance = c[0];
        // Written so that NaN pins the particle as well as 0 or less. Past this point maxDistance
        // is above 0.
        const bool pinned = !(maxDistance > 0.0f);
        if (pinned != m_SkinPinned[i])
        {
            m_SkinPinned[i] = pinned;
            RefreshMass(i);
        }
        if (pinned)
        {
            node.m_x = node.m_q = skin;
            node.m_v.setZero();
            continue;
        }
        if (beforeStep)
            continue;
        // The bias moves the sphere of reach along the normal by its share
        // of the radius: at 1 the particle may leave the skin outwards only.
        btVector3 centre = skin;
        // With maxDistance 0.5 and a bias of 1, the centre moves 0.5 out along the normal, so the
        // particle may range from the skin itself to 1.0 outside it.
        if (withNormals && c[1] != 0.0f)
            centre += RestPosition(m_ConstrainNormals, i).normalized() * (std::max(-1.0f, std::min(1.0f, c[1])) * maxDistance);
        btVector3 offset = node.m_x - centre;
        const float distance = offset.length();
        if (distance > maxDistance)
        {
            // A particle 0.8 from the centre with a limit of 0.5 has its offset scaled by 0.625.
            // Only the outward part of its velocity is removed, so it can still slide along the
            // sphere or fall back inside.
            node.m_x = centre + offset * (maxDistance / distance);
            const btVector3 out = offset / distance;
            const float outward = node.m_v.dot(out);
            if (outward > 0.0f)
                node.m_v -= out * outward;
        }
        // A sphere behind the skin that the particle must stay out of. With c[3] = 1.0 and c[2] =
        // 0.9 its surface lies 0.1 below the skin along the normal, so the particle can sink no
        // deeper there. It comes after the distance limit and therefore wins where the two
        // disagree.
        if (withNormals && c[3] > 0.0f && c[2] > 0.0f)
        {
            const btVector3 normal = RestPosition(m_ConstrainNormals, i).normalized();
            const btVector3 centre = skin - normal * c[3];
            const btVector3 fromCentre = node.m_x - centre;
            const float d = fromCentre.length();
            if (d < c[2])
            {
                // At the very centre there is no direction to push along, so the normal is used.
                const btVector3 out = d > 1e-6f ? fromCentre / d : normal;
                node.m_x = centre + out * c[2];
                const float inward = node.m_v.dot(out);
                if (inward < 0.0f)
                    node.m_v -= out * inward;
            }
        }
    }
}

// Stores the velocities and mass of each moving body that the cloth touches or is attached to,
// with the share of the solve's effect it may keep. It must run before the soft solve, and
// EndSubstep must follow it to restore the held bodies.
void PhysicsKitCloth::RecordBodyVelocities()
{
    m_Recorded.clear();
    auto record = [&](btRigidBody* body, float factor) {
        if (body == nullptr || body->getInvMass() <= 0.0f)
            return;
        // Several particles usually touch the same body. It is kept once, with the largest factor,
        // so that EndSubstep does not scale its velocity change twice.
        for (RecordedBody& r : m_Recorded)
            if (r.body == body)
            {
                r.factor = std::max(r.factor, factor);
                return;
            }
        RecordedBody r;
        r.body = body;
        r.factor = factor;
        r.inverseMass = body->getInvMass();
        for (int k = 0; k < 3; ++k)
            r.inverseInertia[k] = body->getInvInertiaDiagLocal()[k];
        for (int k = 0; k < 3; ++k)
        {
            r.velocity[k] = body->getLinearVelocity()[k];
            r.angularVelocity[k] = body->getAngularVelocity()[k];
        }
        m_Recorded.push_back(r);
    };
    // A body the cloth must not move meets the soft solve as if it had no
    // mass, so the particles take the whole correction.
    auto hold = [](btRigidBody* body) { body->setMassProps(0.0f, btVector3(0, 0, 0)); };
    // Capped at 1, so a body never receives more than the solve gave it.
    const float contactFactor =
        (m_Desc.flags & kClothCollisionTwoWay) ? std::min(1.0f, m_Desc.collisionResponseCoefficient) : 0.0f;
    for (int c = 0; c < m_Body->m_rcontacts.size(); ++c)
    {
        btSoftBody::RContact& contact = m_Body->m_rcontacts[c];
        btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(contact.m_cti.m_colObj));
        if (body == nullptr || body->getInvMass() <= 0.0f)
            continue;
        record(body, contactFactor);
    }
    // Holding sets the inverse mass to 0, so it comes after record has stored the true mass and
    // inertia for EndSubstep.
    for (const RecordedBody& r : m_Recorded)
        if (r.factor <= 0.0f)
            hold(r.body);
    for (const Attachment& attachment : m_Attachments)
    {
        const float factor =
            (attachment.flags & kClothAttachmentTwoWay) ? m_Desc.attachmentResponseCoefficient : 0.0f;
        record(attachment.shape->getActor().GetBody(), factor);
    }
}

// Mass and velocities of the bodies are settled first, then the passes that move particles run.
// Constraints follow both collision passes, so the skin limits have the last word on positions,
// and tearing comes at the end, when the particles have been placed.
void PhysicsKitCloth::EndSubstep(float)
{
    // What the soft solve gave the bodies, scaled by the response: none for
    // one-way contacts and attachments.
    for (const RecordedBody& r : m_Recorded)
    {
        if (r.factor <= 0.0f)
        {
            btVector3 inertia(0, 0, 0);
            // An inverse inertia of 0 means the body cannot turn about that axis. Bullet takes an
            // inertia of 0 for the same thing, so it is passed through and not divided by.
            for (int k = 0; k < 3; ++k)
                inertia[k] = r.inverseInertia[k] > 0.0f ? 1.0f / r.inverseInertia[k] : 0.0f;
            r.body->setMassProps(1.0f / r.inverseMass, inertia);
            // setMassProps changes only the local inertia; the world tensor is still that of the
            // held body until this call.
            r.body->updateInertiaTensor();
        }
        const btVector3 v0(r.velocity[0], r.velocity[1], r.velocity[2]);
        const btVector3 w0(r.angularVelocity[0], r.angularVelocity[1], r.angularVelocity[2]);
        // Only the change made by the solve is scaled. With 2 m/s before, 3 m/s after and a factor
        // of 0.2 the body leaves with 2.2 m/s; with a factor of 0 it has exactly its old velocity.
        r.body->setLinearVelocity(v0 + (r.body->getLinearVelocity() - v0) * r.factor);
        r.body->setAngularVelocity(w0 + (r.body->getAngularVelocity() - w0) * r.factor);
    }
    m_Recorded.clear();
    CollideConcave();
    CollideSelf();
    ApplyConstraints(false);
    TearAttachments();
    if ((m_Desc.flags & kClothTearable) && m_Desc.clothMesh->IsTearable())
        TearLinks();
}

void PhysicsKitCloth::EndSimulate(float elapsed)
{
    m_Forces.clear();
    float threshold = m_Desc.sleepLinearVelocity;
    // A negative threshold of the cloth means the SDK's own, which is already squared. Speeds are
    // compared squared too, so no root is taken.
    const float thresholdSq = threshold >= 0.0f ? threshold * threshold
                                                : m_Scene.getSDK().getParameter(kParamSleepLinearVelocitySq);
    float fastest = 0.0f;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        fastest = std::max(fastest, (float)m_Body->m_nodes[i].m_v.length2());
    // One fast particle keeps the whole cloth awake and refills the counter, without shortening a
    // longer one given to wakeUp. Once all are slow the counter runs down: 0.4 s at 0.02 s a call
    // lasts about 20 calls. With a threshold of 0 this test always holds and the cloth never falls
    // asleep by itself.
    if (fastest >= thresholdSq)
        m_WakeCounter = std::max(m_WakeCounter, m_Desc.wakeUpCounter);
    else
    {
        m_WakeCounter -= elapsed;
        if (m_WakeCounter <= 0.0f)
            putToSleep();
    }
}

// Fills whichever buffers the caller supplied and skips null ones. Each is written only up to its
// own capacity, and the matching count pointer receives what was really written.
void PhysicsKitCloth::WriteResults()
{
    const PhysicsKitMeshData& data = m_Desc.meshData;
    m_Body->updateNormals();
    const uint32_t nodes = (uint32_t)m_Body->m_nodes.size();
    uint32_t dirty = 0;
    if (data.verticesPosBegin != nullptr || data.verticesNormalBegin != nullptr)
    {
        const uint32_t count = std::min(nodes, data.maxVertices);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (data.verticesPosBegin != nullptr)
                WriteVector(data.verticesPosBegin, data.verticesPosByteStride, i, m_Body->m_nodes[(int)i].m_x);
            if (data.verticesNormalBegin != nullptr)
                WriteVector(data.verticesNormalBegin, data.verticesNormalByteStride, i, m_Body->m_nodes[(int)i].m_n);
        }
        if (data.numVerticesPtr != nullptr)
            *data.numVerticesPtr = count;
        dirty |= (data.verticesPosBegin ? kMeshDataDirtyPositions : 0) |
                 (data.verticesNormalBegin ? kMeshDataDirtyNormals : 0);
    }
    const bool sixteenBit = (data.flags & kMeshData16BitIndices) != 0;
    if (data.indicesBegin != nullptr)
    {
        // Rounded down to whole triangles: with room for 100 indices, 33 triangles or 99 indices
        // are written.
        const uint32_t triangles = std::min((uint32_t)m_Body->m_faces.size(), data.maxIndices / 3);
        for (uint32_t f = 0; f < triangles; ++f)
            for (int k = 0; k < 3; ++k)
                WriteIndex(data.indicesBegin, data.indicesByteStride, f * 3 + k,
                           (uint32_t)NodeIndex(*m_Body, m_Body->m_faces[(int)f].m_n[k]), sixteenBit);
        if (data.numIndicesPtr != nullptr)
            *data.numIndicesPtr = triangles * 3;
        dirty |= kMeshDataDirtyIndices;
    }
    if (data.parentIndicesBegin != nullptr)
    {
        const uint32_t count = std::min(nodes, data.maxParentIndices);
        for (uint32_t i = 0; i < count; ++i)
            WriteIndex(data.parentIndicesBegin, data.parentIndicesByteStride, i, m_Parents[i], sixteenBit);
        if (data.numParentIndicesPtr != nullptr)
            *data.numParentIndicesPtr = count;
        dirty |= kMeshDataDirtyParentIndices;
    }
    if (data.dirtyBufferFlagsPtr != nullptr)
        *data.dirtyBufferFlagsPtr |= dirty;
}

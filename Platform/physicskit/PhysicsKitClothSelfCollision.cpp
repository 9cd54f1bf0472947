// A kit cloth against itself, continuous: after each substep, every particle
// that crossed a triangle of its own cloth during the substep (both moving
// as straight lines), or ended nearer to one than the self-collision
// thickness, and the triangle's corners are moved apart along its normal by
// their inverse masses until it is that far on the side it came from, and
// their speed towards each other goes; every link and free edge (a link of
// one triangle, where sheets meet edge to edge, as a fold's do) that passed
// through each other, or ended nearer than the thickness, likewise along the
// way from one to the other at the start of the substep. A few passes a
// substep. Pairs within twice the thickness of each other at rest are left
// to the links, and the thickness is at most half the mean rest link, so
// that a thickness larger than the mesh's spacing does not push neighbours
// apart.
// The cloth is cut into patches of about three links by its rest shape; only
// patches whose boxes meet are tested, and two within two links of each
// other at rest (or one with itself) only when their triangles' normals
// spread over a right angle or more: a smooth stretch of cloth cannot fold
// onto itself. ClothBench's Drape32/kit_selfcollision (1,089 particles):
// 1.2 ms a substep with a grid of cells over every particle; with the
// patches the whole run takes 1.05 to 1.07 times as long as with Bullet's
// coarse clusters before (whole runs, the two builds alternated on one core).
#include "Platform/physicskit/PhysicsKitCloth.h"

#include <BulletSoftBody/btSoftBody.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
const int kSelfCollisionPasses = 3;

int NodeIndex(const btSoftBody& body, const btSoftBody::Node* node)
{
    return (int)(node - &body.m_nodes[0]);
}

// Whether two boxes meet, without a branch a comparison: the pair loops run
// it tens of thousands of times a substep with outcomes no predictor
// guesses.
inline bool Overlap(const btVector3& lowA, const btVector3& highA, const btVector3& lowB, const btVector3& highB)
{
    return (lowA.x() <= highB.x()) & (highA.x() >= lowB.x()) & (lowA.y() <= highB.y()) & (highA.y() >= lowB.y()) &
           (lowA.z() <= highB.z()) & (highA.z() >= lowB.z());
}

// The weights of p's foot on the plane of (a, b, c); false when it falls
// outside the triangle by more than a hair.
bool Barycentric(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& p, btScalar weights[3])
{
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d00 = ab.dot(ab), d01 = ab.dot(ac), d11 = ac.dot(ac);
    const btScalar d20 = ap.dot(ab), d21 = ap.dot(ac);
    const btScalar det = d00 * d11 - d01 * d01;
    if (!(det > 1e-20f))
        return false;
    const btScalar v = (d11 * d20 - d01 * d21) / det;
    const btScalar w = (d00 * d21 - d01 * d20) / det;
    const btScalar u = 1.0f - v - w;
    const btScalar slack = -1e-3f;
    if (u < slack || v < slack || w < slack)
        return false;
    weights[0] = std::max<btScalar>(u, 0.0f);
    weights[1] = std::max<btScalar>(v, 0.0f);
    weights[2] = std::max<btScalar>(w, 0.0f);
    const btScalar sum = weights[0] + weights[1] + weights[2];
    for (int k = 0; k < 3; ++k)
        weights[k] /= sum;
    return true;
}

btVector3 UnitNormal(const btVector3& a, const btVector3& b, const btVector3& c, bool& valid)
{
    const btVector3 n = (b - a).cross(c - a);
    const btScalar length = n.length();
    valid = length > 1e-12f;
    return valid ? n / length : btVector3(0, 0, 0);
}

// The closest points of the segments (p0, p1) and (q0, q1), as the
// fractions s and t along them.
void ClosestOnSegments(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1,
                       btScalar& s, btScalar& t)
{
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    if (a <= 1e-12f && e <= 1e-12f)
    {
        s = t = 0.0f;
        return;
    }
    if (a <= 1e-12f)
    {
        s = 0.0f;
        t = btClamped(f / e, btScalar(0), btScalar(1));
        return;
    }
    const btScalar c = d1.dot(r);
    if (e <= 1e-12f)
    {
        t = 0.0f;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
        return;
    }
    const btScalar b = d1.dot(d2), denominator = a * e - b * b;
    s = denominator > 1e-12f ? btClamped((b * f - c * e) / denominator, btScalar(0), btScalar(1)) : 0.0f;
    t = (b * s + f) / e;
    if (t < 0.0f)
    {
        t = 0.0f;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
    }
    else if (t > 1.0f)
    {
        t = 1.0f;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
    }
}

} // namespace

// The cloth cut into patches by its rest shape, each with its particles,
// triangles, links and free edges (links of one triangle), kept until
// tearing changes them; and each substep's boxes and normal cones.
struct PhysicsKitClothSelfCollisionRoom
{
    int faceCount = -1, linkCount = -1, nodeCount = -1;
    std::vector<int> faceNodes, edgeNodes, freeEdgeNodes;
    // Per patch, its items as ranges into the lists below.
    std::vector<int> nodeStart, faceStart, edgeStart, freeStart;
    std::vector<int> nodes, faces, edges, freeEdges;
    // Pairs of patches that touch at rest (lower first), sorted.
    std::vector<std::pair<int, int>> restNeighbours;
    std::vector<btVector3> low, high, axis, faceNormal, nodeLow, nodeHigh, faceLow, faceHigh;
    std::vector<int> near, order;
    std::vector<btVector3> nearLow, nearHigh;
    std::vector<btScalar> spread; // the half angle of each patch's normals [rad]
};

PhysicsKitCloth::SelfCollisionRoomHolder::SelfCollisionRoomHolder() : room(new PhysicsKitClothSelfCollisionRoom()) {}

PhysicsKitCloth::SelfCollisionRoomHolder::~SelfCollisionRoomHolder()
{
    delete room;
}

namespace
{
// Fills start (one more than the patches) and items from each item's patch.
void GroupByPatch(const std::vector<int>& patchOf, int patches, std::vector<int>& start, std::vector<int>& items)
{
    start.assign((size_t)patches + 1, 0);
    for (int p : patchOf)
        ++start[(size_t)p + 1];
    for (int p = 0; p < patches; ++p)
        start[(size_t)p + 1] += start[(size_t)p];
    std::vector<int> next(start.begin(), start.end() - 1);
    items.resize(patchOf.size());
    for (size_t i = 0; i < patchOf.size(); ++i)
        items[(size_t)next[(size_t)patchOf[i]]++] = (int)i;
}
} // namespace

void PhysicsKitCloth::CollideSelf()
{
    if (!(m_Desc.flags & kClothSelfCollision))
        return;
    const int nodeCount = m_Body->m_nodes.size(), faceCount = m_Body->m_faces.size();
    if (nodeCount == 0 || faceCount == 0)
        return;
    btScalar meanLink = 0.0f;
    for (int i = 0; i < nodeCount; ++i)
        meanLink += m_RestLinkLength[i];
    meanLink /= (btScalar)nodeCount;
    // A thickness past the spacing of the particles would hold apart what
    // sits together at rest.
    const btScalar thickness = std::min<btScalar>(m_Desc.selfCollisionThickness, 0.5f * meanLink);
    if (!(thickness > 0.0f) || !(meanLink > 0.0f))
        return;
    PhysicsKitClothSelfCollisionRoom& room = *m_SelfCollision.room;
    if (room.faceCount != faceCount || room.linkCount != m_Body->m_links.size() || room.nodeCount != nodeCount)
        CutIntoPatches(meanLink, thickness);
    for (int pass = 0; pass < kSelfCollisionPasses; ++pass)
        if (!CollideSelfPass(thickness))
            break;
}

void PhysicsKitCloth::CutIntoPatches(float meanLink, float thickness)
{
    const float patchSize = 3.0f * meanLink;
    PhysicsKitClothSelfCollisionRoom& room = *m_SelfCollision.room;
    const int nodeCount = m_Body->m_nodes.size(), faceCount = m_Body->m_faces.size();
    room.nodeCount = nodeCount;
    room.faceCount = faceCount;
    room.linkCount = m_Body->m_links.size();
    room.faceNodes.resize((size_t)faceCount * 3);
    for (int f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k)
            room.faceNodes[(size_t)f * 3 + k] = NodeIndex(*m_Body, m_Body->m_faces[f].m_n[k]);
    const btSoftBody::Material* bending = static_cast<const btSoftBody::Material*>(m_BendingMaterial);
    room.edgeNodes.clear();
    for (int l = 0; l < m_Body->m_links.size(); ++l)
        if (m_Body->m_links[l].m_material != bending)
        {
            room.edgeNodes.push_back(NodeIndex(*m_Body, m_Body->m_links[l].m_n[0]));
            room.edgeNodes.push_back(NodeIndex(*m_Body, m_Body->m_links[l].m_n[1]));
        }
    std::vector<std::pair<uint64_t, int>> sides;
    for (int f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k)
        {
            const int a = room.faceNodes[(size_t)f * 3 + k], b = room.faceNodes[(size_t)f * 3 + (k + 1) % 3];
            sides.emplace_back((uint64_t)std::min(a, b) << 32 | (uint32_t)std::max(a, b), f);
        }
    std::sort(sides.begin(), sides.end());
    room.freeEdgeNodes.clear();
    for (size_t i = 0; i < sides.size();)
    {
        size_t j = i;
        while (j < sides.size() && sides[j].first == sides[i].first)
            ++j;
        if (j - i == 1)
        {
            room.freeEdgeNodes.push_back((int)(sides[i].first >> 32));
            room.freeEdgeNodes.push_back((int)(sides[i].first & 0xFFFFFFFFu));
        }
        i = j;
    }

    // Patches: the cells of a grid over the rest shape that hold particles.
    btVector3 restLow = RestPositionOf(0), restHigh = restLow;
    for (int i = 0; i < nodeCount; ++i)
    {
        restLow.setMin(RestPositionOf(i));
        restHigh.setMax(RestPositionOf(i));
    }
    const btVector3 extent = restHigh - restLow;
    const int cells[3] = {std::max(1, (int)std::ceil(extent.x() / patchSize)),
                          std::max(1, (int)std::ceil(extent.y() / patchSize)),
                          std::max(1, (int)std::ceil(extent.z() / patchSize))};
    auto cellOf = [&](const btVector3& p) {
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = std::min(cells[k] - 1, std::max(0, (int)((p[k] - restLow[k]) / patchSize)));
        return ((int64_t)c[0] * cells[1] + c[1]) * cells[2] + c[2];
    };
    std::vector<int64_t> cellOfNode((size_t)nodeCount);
    std::vector<int64_t> used;
    for (int i = 0; i < nodeCount; ++i)
    {
        cellOfNode[(size_t)i] = cellOf(RestPositionOf(i));
        used.push_back(cellOfNode[(size_t)i]);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    const int patches = (int)used.size();
    auto patchOfNode = [&](int node) {
        return (int)(std::lower_bound(used.begin(), used.end(), cellOfNode[(size_t)node]) - used.begin());
    };
    std::vector<int> patchOf((size_t)nodeCount);
    for (int i = 0; i < nodeCount; ++i)
        patchOf[(size_t)i] = patchOfNode(i);
    GroupByPatch(patchOf, patches, room.nodeStart, room.nodes);
    // A triangle or link goes with its first corner.
    std::vector<int> faceOf((size_t)faceCount), edgeOf(room.edgeNodes.size() / 2), freeOf(room.freeEdgeNodes.size() / 2);
    for (int f = 0; f < faceCount; ++f)
        faceOf[(size_t)f] = patchOf[(size_t)room.faceNodes[(size_t)f * 3]];
    for (size_t e = 0; e < edgeOf.size(); ++e)
        edgeOf[e] = patchOf[(size_t)room.edgeNodes[e * 2]];
    for (size_t e = 0; e < freeOf.size(); ++e)
        freeOf[e] = patchOf[(size_t)room.freeEdgeNodes[e * 2]];
    GroupByPatch(faceOf, patches, room.faceStart, room.faces);
    GroupByPatch(edgeOf, patches, room.edgeStart, room.edges);
    GroupByPatch(freeOf, patches, room.freeStart, room.freeEdges);

    // Patches whose rest boxes (of their triangles) come within two links
    // and twice the thickness touch at rest: their boxes meet wherever the
    // cloth is smooth between them.
    std::vector<btVector3> restBoxLow((size_t)patches, btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT));
    std::vector<btVector3> restBoxHigh((size_t)patches, -btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT));
    for (int f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k)
        {
            restBoxLow[(size_t)faceOf[(size_t)f]].setMin(RestPositionOf(room.faceNodes[(size_t)f * 3 + k]));
            restBoxHigh[(size_t)faceOf[(size_t)f]].setMax(RestPositionOf(room.faceNodes[(size_t)f * 3 + k]));
        }
    for (int i = 0; i < nodeCount; ++i)
    {
        restBoxLow[(size_t)patchOf[(size_t)i]].setMin(RestPositionOf(i));
        restBoxHigh[(size_t)patchOf[(size_t)i]].setMax(RestPositionOf(i));
    }
    const btScalar near = 2.0f * thickness + 2.0f * meanLink;
    const btVector3 reach(near, near, near);
    room.restNeighbours.clear();
    for (int a = 0; a < patches; ++a)
        for (int b = a + 1; b < patches; ++b)
            if (TestAabbAgainstAabb2(restBoxLow[(size_t)a] - reach, restBoxHigh[(size_t)a] + reach, restBoxLow[(size_t)b],
                                     restBoxHigh[(size_t)b]))
                room.restNeighbours.emplace_back(a, b);
    room.low.resize((size_t)patches);
    room.high.resize((size_t)patches);
    room.axis.resize((size_t)patches);
    room.spread.resize((size_t)patches);
    room.faceNormal.resize((size_t)faceCount);
    room.faceLow.resize((size_t)faceCount);
    room.faceHigh.resize((size_t)faceCount);
    room.nodeLow.resize((size_t)nodeCount);
    room.nodeHigh.resize((size_t)nodeCount);
}

bool PhysicsKitCloth::Smooth(int a, int b) const
{
    const PhysicsKitClothSelfCollisionRoom& room = *m_SelfCollision.room;
    // Short of the right angle, for the normals of triangles, not of the
    // surface between them.
    const btScalar limit = 0.49f * SIMD_PI;
    if (a == b)
        return room.spread[(size_t)a] < limit;
    if (room.spread[(size_t)a] >= limit || room.spread[(size_t)b] >= limit)
        return false;
    btVector3 axis = room.axis[(size_t)a] + room.axis[(size_t)b];
    if (axis.length2() < 1e-12f)
        return false;
    axis.normalize();
    const btScalar cosine = std::cos(limit);
    for (const int patch : {a, b})
        for (int k = room.faceStart[(size_t)patch]; k < room.faceStart[(size_t)patch + 1]; ++k)
            if (room.faceNormal[(size_t)room.faces[(size_t)k]].dot(axis) <= cosine)
                return false;
    return true;
}

bool PhysicsKitCloth::CollideSelfPass(float thickness)
{
    PhysicsKitClothSelfCollisionRoom& room = *m_SelfCollision.room;
    btSoftBody::tNodeArray& nodes = m_Body->m_nodes;
    const int patches = (int)room.low.size();
    const btVector3 margin(thickness, thickness, thickness);
    // Each particle's swept box; each patch's box (of its particles and
    // triangles) and the cone of its triangles' normals.
    for (int i = 0; i < nodes.size(); ++i)
    {
        room.nodeLow[(size_t)i] = nodes[i].m_q;
        room.nodeLow[(size_t)i].setMin(nodes[i].m_x);
        room.nodeHigh[(size_t)i] = nodes[i].m_q;
        room.nodeHigh[(size_t)i].setMax(nodes[i].m_x);
    }
    for (int p = 0; p < patches; ++p)
    {
        btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low, sum(0, 0, 0);
        for (int k = room.faceStart[(size_t)p]; k < room.faceStart[(size_t)p + 1]; ++k)
        {
            const int f = room.faces[(size_t)k];
            const int* c = &room.faceNodes[(size_t)f * 3];
            for (int j = 0; j < 3; ++j)
            {
                low.setMin(room.nodeLow[(size_t)c[j]]);
                high.setMax(room.nodeHigh[(size_t)c[j]]);
            }
            room.faceLow[(size_t)f] = room.nodeLow[(size_t)c[0]];
            room.faceHigh[(size_t)f] = room.nodeHigh[(size_t)c[0]];
            for (int j = 1; j < 3; ++j)
            {
                room.faceLow[(size_t)f].setMin(room.nodeLow[(size_t)c[j]]);
                room.faceHigh[(size_t)f].setMax(room.nodeHigh[(size_t)c[j]]);
            }
            bool valid = false;
            room.faceNormal[(size_t)f] = UnitNormal(nodes[c[0]].m_x, nodes[c[1]].m_x, nodes[c[2]].m_x, valid);
            sum += room.faceNormal[(size_t)f];
        }
        for (int k = room.nodeStart[(size_t)p]; k < room.nodeStart[(size_t)p + 1]; ++k)
        {
            low.setMin(room.nodeLow[(size_t)room.nodes[(size_t)k]]);
            high.setMax(room.nodeHigh[(size_t)room.nodes[(size_t)k]]);
        }
        room.low[(size_t)p] = low - margin;
        room.high[(size_t)p] = high + margin;
        const btScalar length = sum.length();
        room.axis[(size_t)p] = length > 1e-6f ? sum / length : btVector3(0, 0, 0);
        btScalar cosine = length > 1e-6f ? 1.0f : -1.0f;
        for (int k = room.faceStart[(size_t)p]; k < room.faceStart[(size_t)p + 1] && length > 1e-6f; ++k)
            cosine = std::min(cosine, room.faceNormal[(size_t)room.faces[(size_t)k]].dot(room.axis[(size_t)p]));
        room.spread[(size_t)p] = std::acos(std::max<btScalar>(-1.0f, std::min<btScalar>(1.0f, cosine)));
    }

    bool moved = false;
    // The triangles of b near a's box first, then a's particles against
    // them.
    auto nodesAgainstFaces = [&](int a, int b) {
        room.near.clear();
        room.nearLow.clear();
        room.nearHigh.clear();
        for (int j = room.faceStart[(size_t)b]; j < room.faceStart[(size_t)b + 1]; ++j)
        {
            const int f = room.faces[(size_t)j];
            if (Overlap(room.faceLow[(size_t)f], room.faceHigh[(size_t)f], room.low[(size_t)a], room.high[(size_t)a]))
            {
                room.near.push_back(f);
                room.nearLow.push_back(room.faceLow[(size_t)f]);
                room.nearHigh.push_back(room.faceHigh[(size_t)f]);
            }
        }
        if (room.near.empty())
            return;
        const size_t nearCount = room.near.size();
        for (int k = room.nodeStart[(size_t)a]; k < room.nodeStart[(size_t)a + 1]; ++k)
        {
            const int i = room.nodes[(size_t)k];
            const btVector3 low = room.nodeLow[(size_t)i] - margin, high = room.nodeHigh[(size_t)i] + margin;
            if (!Overlap(low, high, room.low[(size_t)b], room.high[(size_t)b]))
                continue;
            for (size_t n = 0; n < nearCount; ++n)
                if (Overlap(low, high, room.nearLow[n], room.nearHigh[n]))
                    moved = CollideParticleWithFace(i, &room.faceNodes[(size_t)room.near[n] * 3], thickness) || moved;
        }
    };
    auto freeEdgesAgainstEdges = [&](int a, int b) {
        for (int k = room.freeStart[(size_t)a]; k < room.freeStart[(size_t)a + 1]; ++k)
        {
            const int* ends = &room.freeEdgeNodes[(size_t)room.freeEdges[(size_t)k] * 2];
            btVector3 low = room.nodeLow[(size_t)ends[0]], high = room.nodeHigh[(size_t)ends[0]];
            low.setMin(room.nodeLow[(size_t)ends[1]]);
            high.setMax(room.nodeHigh[(size_t)ends[1]]);
            low -= margin;
            high += margin;
            if (!Overlap(low, high, room.low[(size_t)b], room.high[(size_t)b]))
                continue;
            for (int j = room.edgeStart[(size_t)b]; j < room.edgeStart[(size_t)b + 1]; ++j)
            {
                const int* other = &room.edgeNodes[(size_t)room.edges[(size_t)j] * 2];
                btVector3 otherLow = room.nodeLow[(size_t)other[0]], otherHigh = room.nodeHigh[(size_t)other[0]];
                otherLow.setMin(room.nodeLow[(size_t)other[1]]);
                otherHigh.setMax(room.nodeHigh[(size_t)other[1]]);
                if (Overlap(low, high, otherLow, otherHigh))
                    moved = CollideEdges(ends, other, thickness) || moved;
            }
        }
    };
    // Pairs of patches whose boxes meet, swept along x.
    room.order.resize((size_t)patches);
    for (int p = 0; p < patches; ++p)
        room.order[(size_t)p] = p;
    std::sort(room.order.begin(), room.order.end(),
              [&](int a, int b) { return room.low[(size_t)a].x() < room.low[(size_t)b].x(); });
    for (int i = 0; i < patches; ++i)
        for (int j = i; j < patches && room.low[(size_t)room.order[(size_t)j]].x() <= room.high[(size_t)room.order[(size_t)i]].x(); ++j)
        {
            const int a = std::min(room.order[(size_t)i], room.order[(size_t)j]);
            const int b = std::max(room.order[(size_t)i], room.order[(size_t)j]);
            if (!Overlap(room.low[(size_t)a], room.high[(size_t)a], room.low[(size_t)b], room.high[(size_t)b]))
                continue;
            // One patch, or two that touch at rest, whose normals all lean
            // less than a right angle from one way cannot fold onto
            // themselves.
            const bool together =
                a == b || std::binary_search(room.restNeighbours.begin(), room.restNeighbours.end(), std::make_pair(a, b));
            if (together && Smooth(a, b))
                continue;
            nodesAgainstFaces(a, b);
            freeEdgesAgainstEdges(a, b);
            if (a != b)
            {
                nodesAgainstFaces(b, a);
                freeEdgesAgainstEdges(b, a);
            }
        }
    return moved;
}

bool PhysicsKitCloth::CollideEdges(const int* first, const int* second, float thickness)
{
    if (first[0] == second[0] || first[0] == second[1] || first[1] == second[0] || first[1] == second[1])
        return false;
    btSoftBody::tNodeArray& nodes = m_Body->m_nodes;
    btSoftBody::Node* p[2] = {&nodes[first[0]], &nodes[first[1]]};
    btSoftBody::Node* q[2] = {&nodes[second[0]], &nodes[second[1]]};
    if (p[0]->m_im <= 0.0f && p[1]->m_im <= 0.0f && q[0]->m_im <= 0.0f && q[1]->m_im <= 0.0f)
        return false;
    const btScalar rest = thickness;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if ((RestPositionOf(first[i]) - RestPositionOf(second[j])).length2() < 4.0f * thickness * thickness)
                return false;
    btScalar s = 0.0f, t = 0.0f;
    ClosestOnSegments(p[0]->m_x, p[1]->m_x, q[0]->m_x, q[1]->m_x, s, t);
    const btVector3 end = (p[0]->m_x + (p[1]->m_x - p[0]->m_x) * s) - (q[0]->m_x + (q[1]->m_x - q[0]->m_x) * t);
    if (end.length2() >= rest * rest)
    {
        // Apart now; they may still have passed through each other.
        btScalar s0 = 0.0f, t0 = 0.0f;
        ClosestOnSegments(p[0]->m_q, p[1]->m_q, q[0]->m_q, q[1]->m_q, s0, t0);
        const btVector3 start =
            (p[0]->m_q + (p[1]->m_q - p[0]->m_q) * s0) - (q[0]->m_q + (q[1]->m_q - q[0]->m_q) * t0);
        const btVector3 later =
            (p[0]->m_x + (p[1]->m_x - p[0]->m_x) * s0) - (q[0]->m_x + (q[1]->m_x - q[0]->m_x) * t0);
        if (start.dot(later) >= 0.0f || s0 <= 0.0f || s0 >= 1.0f || t0 <= 0.0f || t0 >= 1.0f)
            return false;
        s = s0;
        t = t0;
    }
    // The way from the second to the first at the start of the substep.
    const btVector3 before = (p[0]->m_q + (p[1]->m_q - p[0]->m_q) * s) - (q[0]->m_q + (q[1]->m_q - q[0]->m_q) * t);
    if (before.length2() < 1e-16f)
        return false;
    const btVector3 out = before.normalized();
    const btVector3 now = (p[0]->m_x + (p[1]->m_x - p[0]->m_x) * s) - (q[0]->m_x + (q[1]->m_x - q[0]->m_x) * t);
    const btScalar gap = out.dot(now);
    if (gap >= rest)
        return false;
    const btScalar weights[4] = {1.0f - s, s, 1.0f - t, t};
    btSoftBody::Node* corners[4] = {p[0], p[1], q[0], q[1]};
    btScalar denominator = 0.0f;
    for (int k = 0; k < 4; ++k)
        denominator += weights[k] * weights[k] * corners[k]->m_im;
    if (!(denominator > 0.0f))
        return false;
    const btScalar push = (rest - gap) / denominator;
    for (int k = 0; k < 4; ++k)
        corners[k]->m_x += out * ((k < 2 ? 1.0f : -1.0f) * weights[k] * corners[k]->m_im * push);
    const btVector3 closingVelocity = (p[0]->m_v * weights[0] + p[1]->m_v * weights[1]) -
                                      (q[0]->m_v * weights[2] + q[1]->m_v * weights[3]);
    const btScalar closing = out.dot(closingVelocity);
    if (closing < 0.0f)
    {
        const btScalar impulse = -closing / denominator;
        for (int k = 0; k < 4; ++k)
            corners[k]->m_v += out * ((k < 2 ? 1.0f : -1.0f) * weights[k] * corners[k]->m_im * impulse);
    }
    return true;
}

btVector3 PhysicsKitCloth::RestPositionOf(int node) const
{
    return btVector3(m_RestPositions[(size_t)node * 3], m_RestPositions[(size_t)node * 3 + 1],
                     m_RestPositions[(size_t)node * 3 + 2]);
}

bool PhysicsKitCloth::CollideParticleWithFace(int particle, const int* corners, float thickness)
{
    if (particle == corners[0] || particle == corners[1] || particle == corners[2])
        return false;
    // What sits within twice the thickness at rest is the cloth's own
    // shape, held by its links.
    const btVector3 home = RestPositionOf(particle);
    const btScalar near = 4.0f * thickness * thickness;
    for (int k = 0; k < 3; ++k)
        if ((home - RestPositionOf(corners[k])).length2() < near)
            return false;
    btSoftBody::tNodeArray& nodes = m_Body->m_nodes;
    btSoftBody::Node& p = nodes[particle];
    btSoftBody::Node* t[3] = {&nodes[corners[0]], &nodes[corners[1]], &nodes[corners[2]]};
    const btScalar weightP = p.m_im;
    if (weightP <= 0.0f && t[0]->m_im <= 0.0f && t[1]->m_im <= 0.0f && t[2]->m_im <= 0.0f)
        return false;
    bool valid0 = false, valid1 = false;
    const btVector3 n0 = UnitNormal(t[0]->m_q, t[1]->m_q, t[2]->m_q, valid0);
    const btVector3 n1 = UnitNormal(t[0]->m_x, t[1]->m_x, t[2]->m_x, valid1);
    if (!valid0 || !valid1)
        return false;
    const btScalar d0 = n0.dot(p.m_q - t[0]->m_q);
    const btScalar d1 = n1.dot(p.m_x - t[0]->m_x);
    const btScalar side = d0 >= 0.0f ? 1.0f : -1.0f;
    const btScalar rest = thickness;
    if (side * d1 >= rest)
        return false;
    btScalar weights[3];
    if (side * d1 < 0.0f)
    {
        // Crossed: where it met the plane, between the two moments.
        const btScalar at = d0 / (d0 - d1);
        btVector3 c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = t[k]->m_q + (t[k]->m_x - t[k]->m_q) * at;
        if (!Barycentric(c[0], c[1], c[2], p.m_q + (p.m_x - p.m_q) * at, weights))
            return false;
    }
    else if (!Barycentric(t[0]->m_x, t[1]->m_x, t[2]->m_x, p.m_x, weights))
        return false;

    const btVector3 out = n1 * side;
    btScalar denominator = weightP;
    for (int k = 0; k < 3; ++k)
        denominator += weights[k] * weights[k] * t[k]->m_im;
    if (!(denominator > 0.0f))
        return false;
    const btScalar push = (rest - side * d1) / denominator;
    p.m_x += out * (weightP * push);
    for (int k = 0; k < 3; ++k)
        t[k]->m_x -= out * (weights[k] * t[k]->m_im * push);
    // Their speed towards each other goes.
    btVector3 faceVelocity(0, 0, 0);
    for (int k = 0; k < 3; ++k)
        faceVelocity += t[k]->m_v * weights[k];
    const btScalar closing = out.dot(p.m_v - faceVelocity);
    if (closing < 0.0f)
    {
        const btScalar impulse = -closing / denominator;
        p.m_v += out * (weightP * impulse);
        for (int k = 0; k < 3; ++k)
            t[k]->m_v -= out * (weights[k] * t[k]->m_im * impulse);
    }
    return true;
}

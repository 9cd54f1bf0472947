// A kit cloth's attachments to shapes and its tearing: anchors that drop
// when stretched, and links past the tear factor that split a particle.
#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitBullet.h"
#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/physicskit/PhysicsKitClothMesh.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"

#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletSoftBody/btSoftBody.h>

#include <algorithm>
#include <vector>

namespace
{
// The subtraction gives an index only while the pointer points into the current m_nodes array, so
// a pointer kept from before that array was reallocated must not be passed in.
int NodeIndex(const btSoftBody& body, const btSoftBody::Node* node)
{
    return (int)(node - &body.m_nodes[0]);
}

// Drops the anchors of node to body; the node stays marked attached while
// other anchors hold it.
void RemoveAnchor(btSoftBody& body, btSoftBody::Node* node, const btRigidBody* rigid)
{
    bool stillHeld = false;
    // Kept anchors are packed to the front in their old order. The write index never passes the
    // read index, so no anchor is overwritten before it has been looked at.
    int kept = 0;
    for (int a = 0; a < body.m_anchors.size(); ++a)
    {
        const btSoftBody::Anchor& anchor = body.m_anchors[a];
        if (anchor.m_node == node && anchor.m_body == rigid)
            continue;
        stillHeld = stillHeld || anchor.m_node == node;
        body.m_anchors[kept++] = anchor;
    }
    while (body.m_anchors.size() > kept)
        body.m_anchors.pop_back();
    // The flag is worked out again from the surviving anchors. A node anchored to two bodies keeps
    // 1 when the first lets go and drops to 0 with the second.
    node->m_battach = stillHeld ? 1 : 0;
}

// Returns null when the node has no anchor to this body. The pointer is into m_anchors, which
// RemoveAnchor repacks, so it must be used before the next removal.
const btSoftBody::Anchor* FindAnchor(const btSoftBody& body, const btSoftBody::Node* node, const btRigidBody* rigid)
{
    for (int a = 0; a < body.m_anchors.size(); ++a)
        if (body.m_anchors[a].m_node == node && body.m_anchors[a].m_body == rigid)
            return &body.m_anchors[a];
    return nullptr;
}

// The mean of the three current corner positions, not the rest ones; SplitNode uses it to decide
// which side of the tear a triangle lies on.
btVector3 FaceCentre(const btSoftBody::Face& face)
{
    return (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3.0f;
}

// Compares node pointers, so the answer changes as soon as SplitNode points a triangle's corner at
// the new particle.
bool FaceHas(const btSoftBody::Face& face, const btSoftBody::Node* node)
{
    return face.m_n[0] == node || face.m_n[1] == node || face.m_n[2] == node;
}
} // namespace

// Only convex geometry can hold a particle, because the GJK distance needs a btConvexShape; the
// isConvex test is also what makes the cast valid.
bool PhysicsKitCloth::ShapeHolds(const PhysicsKitShape& shape, const btVector3& point) const
{
    const btCollisionShape* geometry = shape.GetBulletShape();
    if (geometry == nullptr || !geometry->isConvex())
        return false;
    btGjkEpaSolver2::sResults results;
    const btScalar distance = btGjkEpaSolver2::SignedDistance(point, 0.0f, static_cast<const btConvexShape*>(geometry),
                                                               ToBullet(shape.getGlobalPose()), results);
    // The distance is negative inside the shape, so particles inside are held along with those up
    // to one thickness outside. With a thickness of 0.02, a particle 0.015 off the surface is held
    // and one 0.03 off is not.
    return distance <= m_Desc.thickness;
}

// Tests each particle where it is now and records the held ones by index. Shapes whose actor has a
// Bullet body hold through anchors; the others hold through a count per particle. The tearing and
// detaching code picks its branch by the same GetBody test.
void PhysicsKitCloth::attachToShape(PhysicsKitShape& shape, uint32_t flags)
{
    if (&shape.getActor().getScene() != &m_Scene || shape.isTrigger())
        return Refuse("attachToShape: the shape is of another scene or a trigger");
    // Attaching the same shape again replaces the old attachment. Without this its particles would
    // be anchored or counted twice, and the new flags would sit beside the old ones.
    detachFromShape(shape);
    Attachment attachment;
    attachment.shape = &shape;
    attachment.flags = flags;
    btRigidBody* rigid = shape.getActor().GetBody();
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        if (!ShapeHolds(shape, m_Body->m_nodes[i].m_x))
            continue;
        attachment.nodes.push_back(i);
        if (rigid != nullptr)
            m_Body->appendAnchor(i, rigid, false, 1.0f);
        else
        {
            // A count rather than a flag, since several static shapes may hold one particle, which
            // is free only when the count is back to zero. RefreshMass follows each change of the
            // count.
            ++m_StaticHolds[i];
            RefreshMass(i);
        }
    }
    // A shape that reaches no particle leaves no record, so attaching out of range has no lasting
    // effect.
    if (!attachment.nodes.empty())
        m_Attachments.push_back(attachment);
}

void PhysicsKitCloth::detachFromShape(PhysicsKitShape& shape)
{
    ForgetShape(shape);
}

// Undoes attachToShape for the particles still listed. It reads the shape's actor and body, so it
// must run while both still exist.
void PhysicsKitCloth::ForgetShape(const PhysicsKitShape& shape)
{
    // The index advances only past attachments that stay; after an erase the next one has moved
    // into the same slot.
    for (size_t a = 0; a < m_Attachments.size();)
    {
        Attachment& attachment = m_Attachments[a];
        if (attachment.shape != &shape)
        {
            ++a;
            continue;
        }
        const btRigidBody* rigid = shape.getActor().GetBody();
        for (int node : attachment.nodes)
        {
            // This has to be the branch attachToShape took. Lowering a static hold that was never
            // raised would push the count below zero.
            if (rigid != nullptr)
                RemoveAnchor(*m_Body, &m_Body->m_nodes[node], rigid);
            else
            {
                --m_StaticHolds[node];
                RefreshMass(node);
            }
        }
        m_Attachments.erase(m_Attachments.begin() + (long)a);
    }
}

// Counts holds rather than distinct particles: two shapes holding 3 and 2 particles give 5, even
// if one particle is in both lists.
uint32_t PhysicsKitCloth::getAttachedParticleCount() const
{
    uint32_t count = 0;
    for (const Attachment& attachment : m_Attachments)
        count += (uint32_t)attachment.nodes.size();
    return count;
}

// Works in two passes: first the strongest pull on each held particle is measured, then holds are
// released. Releasing one particle therefore can't change the verdict on another in the same call.
// Attachments emptied here are removed later by TearAttachments.
void PhysicsKitCloth::TearStaticAttachments()
{
    // A static shape fixes its particles, which never move away from it: what
    // pulls at one is the most stretched link to a free particle, and past
    // the attachment tear factor of its rest length it lets go.
    bool any = false;
    // The link pass below is skipped when no attachment is both tearable and without a body.
    for (const Attachment& attachment : m_Attachments)
        any = any || ((attachment.flags & kClothAttachmentTearable) && attachment.shape->getActor().GetBody() == nullptr);
    if (!any)
        return;
    const btSoftBody::Material* bending = static_cast<const btSoftBody::Material*>(m_BendingMaterial);
    // Starts at zero, so a particle with no link to a free neighbour shows no pull.
    std::vector<float> pull((size_t)m_Body->m_nodes.size(), 0.0f);
    for (int l = 0; l < m_Body->m_links.size(); ++l)
    {
        const btSoftBody::Link& link = m_Body->m_links[l];
        // Bending links don't count as pull. Links without a positive rest length are passed over
        // because the ratio divides by it.
        if (link.m_material == bending || !(link.m_rl > 0.0f))
            continue;
        const int a = NodeIndex(*m_Body, link.m_n[0]), b = NodeIndex(*m_Body, link.m_n[1]);
        const bool heldA = m_StaticHolds[a] > 0, heldB = m_StaticHolds[b] > 0;
        // Only a link with exactly one held end says how hard the cloth pulls on a hold; between
        // two held or two free particles there is nothing to measure.
        if (heldA == heldB)
            continue;
        // A link with a rest length of 0.1 stretched to 0.25 gives 2.5, so its held end lets go
        // under an attachment tear factor of 2 and stays under 3.
        const float ratio = (link.m_n[0]->m_x - link.m_n[1]->m_x).length() / link.m_rl;
        float& slot = pull[heldA ? a : b];
        slot = std::max(slot, ratio);
    }
    for (Attachment& attachment : m_Attachments)
    {
        if (!(attachment.flags & kClothAttachmentTearable) || attachment.shape->getActor().GetBody() != nullptr)
            continue;
        for (size_t k = 0; k < attachment.nodes.size();)
        {
            const int node = attachment.nodes[k];
            if (pull[node] <= m_Desc.attachmentTearFactor)
            {
                ++k;
                continue;
            }
            // Takes away this attachment's hold only. If another static shape also holds the
            // particle, the count stays above zero and it remains held.
            --m_StaticHolds[node];
            RefreshMass(node);
            attachment.nodes.erase(attachment.nodes.begin() + (long)k);
        }
    }
}

// Static holds are tested first, then anchors to bodies. An anchored particle can drift from its
// anchor point, so here that gap is measured instead of link stretch.
void PhysicsKitCloth::TearAttachments()
{
    TearStaticAttachments();
    for (Attachment& attachment : m_Attachments)
    {
        const btRigidBody* rigid = attachment.shape->getActor().GetBody();
        if (!(attachment.flags & kClothAttachmentTearable) || rigid == nullptr)
            continue;
        for (size_t k = 0; k < attachment.nodes.size();)
        {
            btSoftBody::Node* node = &m_Body->m_nodes[attachment.nodes[k]];
            const btSoftBody::Anchor* anchor = FindAnchor(*m_Body, node, rigid);
            // The factor is a ratio of lengths, so factor minus one gives the allowed gap: with a
            // factor of 1.5 and a rest link length of 0.1, the anchor drops beyond 0.05. The
            // thickness is a floor that keeps the limit from shrinking to nothing where links are
            // very short.
            const float limit = (m_Desc.attachmentTearFactor - 1.0f) *
                                std::max(m_RestLinkLength[attachment.nodes[k]], m_Desc.thickness);
            // m_local is the anchor point in the body's frame, so it is brought to world space
            // with the body's current transform. An entry whose anchor is already gone falls
            // through and is taken off the list too.
            if (anchor != nullptr && (node->m_x - rigid->getWorldTransform() * anchor->m_local).length() <= limit)
            {
                ++k;
                continue;
            }
            RemoveAnchor(*m_Body, node, rigid);
            attachment.nodes.erase(attachment.nodes.begin() + (long)k);
        }
    }
    // Done once both kinds have been tested, so attachments emptied by either pass go together and
    // neither loop above has its list change under it.
    m_Attachments.erase(std::remove_if(m_Attachments.begin(), m_Attachments.end(),
                                       [](const Attachment& a) { return a.nodes.empty(); }),
                        m_Attachments.end());
}

// Picks the link to tear and leaves the topology change to SplitNode. Each tear adds one particle,
// so tearing stops once the particle count reaches TearRoom.
void PhysicsKitCloth::TearLinks()
{
    if ((uint32_t)m_Body->m_nodes.size() >= TearRoom())
        return;
    // The most stretched link past the factor tears, one a substep.
    const btSoftBody::Material* bending = static_cast<const btSoftBody::Material*>(m_BendingMaterial);
    int worst = -1;
    // Starting from the factor itself means only links beyond it qualify. With a factor of 1.5 and
    // links at 1.6 and 1.9, the one at 1.9 is chosen; on a tie the first found wins.
    float worstRatio = m_Desc.tearFactor;
    for (int l = 0; l < m_Body->m_links.size(); ++l)
    {
        const btSoftBody::Link& link = m_Body->m_links[l];
        if (link.m_material == bending || !(link.m_rl > 0.0f))
            continue;
        const float ratio = (link.m_n[0]->m_x - link.m_n[1]->m_x).length() / link.m_rl;
        if (ratio > worstRatio)
        {
            worstRatio = ratio;
            worst = l;
        }
    }
    if (worst < 0)
        return;
    const btSoftBody::Link& link = m_Body->m_links[worst];
    // Indices and direction are copied out before splitting, because SplitNode may append links
    // and that can move the array this link reference points into.
    const int a = NodeIndex(*m_Body, link.m_n[0]);
    const int b = NodeIndex(*m_Body, link.m_n[1]);
    const btVector3 direction = link.m_n[1]->m_x - link.m_n[0]->m_x;
    // The direction must point from the particle being split towards the other end, hence the
    // minus sign for b. A failed first try changes nothing, so the second starts from the same
    // cloth; if both fail, no link tears in this call.
    if (!SplitNode(a, direction))
        SplitNode(b, -direction);
}

// Returns false, with nothing changed, unless the particle has triangles on both sides of the
// plane. Splitting it otherwise would leave one of the two particles without a triangle.
bool PhysicsKitCloth::SplitNode(int index, const btVector3& direction)
{
    btSoftBody::Node* node = &m_Body->m_nodes[index];
    // The triangles around the particle on the far side of the plane across
    // the torn link move to the new particle.
    std::vector<int> moved, kept;
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        if (!FaceHas(face, node))
            continue;
        // A triangle whose centre lies exactly on the plane stays with the old particle.
        if ((FaceCentre(face) - node->m_x).dot(direction) > 0.0f)
            moved.push_back(f);
        else
            kept.push_back(f);
    }
    if (moved.empty() || kept.empty())
        return false;

    const int added = m_Body->m_nodes.size();
    // The mass is shared so that the cloth's total is unchanged: 0.2 becomes 0.1 and 0.1. Each
    // per-particle array grows by one entry here, and they must stay in step with m_nodes, since
    // all are read by the same index.
    m_Masses[index] *= 0.5f;
    m_Masses.push_back(m_Masses[index]);
    // Records which particle the new one was split from, by index.
    m_Parents.push_back((uint16_t)index);
    for (int k = 0; k < 3; ++k)
        m_RestPositions.push_back(m_RestPositions[(size_t)index * 3 + k]);
    m_RestLinkLength.push_back(m_RestLinkLength[index]);
    // The copy starts with no static hold and no skin pin, even if the original has them; the
    // original keeps its own.
    m_StaticHolds.push_back(0);
    m_SkinPinned.push_back(false);
    m_Body->appendNode(node->m_x, m_Masses[index]);
    // The room was reserved: no particle moved.
    node = &m_Body->m_nodes[index];
    btSoftBody::Node* split = &m_Body->m_nodes[added];
    // Previous position, velocity and normal are copied so the new particle carries on with the
    // same motion instead of starting at rest.
    split->m_q = node->m_q;
    split->m_v = node->m_v;
    split->m_n = node->m_n;
    RefreshMass(index);
    RefreshMass(added);
    // Triangles must be handed over before the links are sorted, because onSide below reads the
    // triangles' corners to tell the two halves apart.
    for (int f : moved)
        for (int k = 0; k < 3; ++k)
            if (m_Body->m_faces[f].m_n[k] == node)
                m_Body->m_faces[f].m_n[k] = split;

    // True when the two particles share a triangle, as the triangles stand after the handover.
    auto onSide = [&](const btSoftBody::Node* other, const btSoftBody::Node* of) {
        for (int f = 0; f < m_Body->m_faces.size(); ++f)
            if (FaceHas(m_Body->m_faces[f], of) && FaceHas(m_Body->m_faces[f], other))
                return true;
        return false;
    };
    const btSoftBody::Material* bending = static_cast<const btSoftBody::Material*>(m_BendingMaterial);
    // The count is taken up front so that links appended in the loop are not visited themselves.
    const int linkCount = m_Body->m_links.size();
    for (int l = 0; l < linkCount; ++l)
    {
        btSoftBody::Link& link = m_Body->m_links[l];
        const int end = link.m_n[0] == node ? 0 : (link.m_n[1] == node ? 1 : -1);
        if (end < 0)
            continue;
        btSoftBody::Node* other = link.m_n[1 - end];
        // The two ends of a bending link need not share a triangle, so it is assigned by which
        // side of the plane its other end lies on.
        if (link.m_material == bending)
        {
            if ((other->m_x - node->m_x).dot(direction) > 0.0f)
                link.m_n[end] = split;
            continue;
        }
        const bool withKept = onSide(other, node);
        const bool withMoved = onSide(other, split);
        // The neighbour is on the border between the halves and has triangles with both, so the
        // old link stays and the new particle gets a link of its own.
        if (withKept && withMoved)
            m_Body->appendLink(split, other, link.m_material);
        else if (withMoved || (!withKept && (other->m_x - node->m_x).dot(direction) > 0.0f))
            m_Body->m_links[l].m_n[end] = split;
    }
    ++m_TearCount;
    // Comes last, once every link has its final ends.
    RefreshLinks();
    return true;
}

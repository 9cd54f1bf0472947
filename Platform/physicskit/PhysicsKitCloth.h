#pragma once
// A kit cloth: a Bullet soft body made from a cooked cloth mesh, in the
// world of the scene that made it. Bullet gives the links (stretching and
// bending), damping, friction, pressure, the collision margin and contacts
// with convex shapes; the kit adds what Bullet
// lacks: gravity switched off per cloth, external accelerations and forces
// at a position with a linear falloff, one-way contacts, attachments that
// tear, tearing by splitting vertices within the room of the receive
// buffers, the skinned constraints, sleep, continuous self-collision, meeting
// triangle meshes and height fields, and the receive buffers written
// after every step. A sleeping or static cloth is out of its world and is not
// stepped; a body about to hit a cloth asleep by its own sleep wakes it
// first (WakeIfHit), a static one (a paused cloth) it passes. Made and released by the scene; a cloth scene's cloths may be
// stepped on a worker thread, one scene per thread.

#include "Platform/physicskit/PhysicsKitClothDescriptions.h"

#include <vector>

class PhysicsKitScene;
class PhysicsKitShape;
class PhysicsKitActor;
class btSoftBody;
struct PhysicsKitClothSelfCollisionRoom;
class btRigidBody;
class btSoftRigidDynamicsWorld;
class btVector3;

// attachToShape flags.
enum PhysicsKitClothAttachmentFlags
{
    kClothAttachmentTwoWay = 0x1,   // the cloth pulls the body too
    kClothAttachmentTearable = 0x2, // drops when stretched past the attachment tear factor
};

class PhysicsKitCloth
{
public:
    PhysicsKitCloth(PhysicsKitScene& scene, const PhysicsKitClothDesc& desc);
    ~PhysicsKitCloth();
    PhysicsKitCloth(const PhysicsKitCloth&) = delete;
    PhysicsKitCloth& operator=(const PhysicsKitCloth&) = delete;

    PhysicsKitScene& getScene() const { return m_Scene; }
    PhysicsKitClothMesh* getClothMesh() const { return m_Desc.clothMesh; }

    // Setters refuse values out of their range (PhysicsKitClothDesc) through
    // the SDK's output stream and keep the old value.
    void setBendingStiffness(float value);
    float getBendingStiffness() const { return m_Desc.bendingStiffness; }
    void setStretchingStiffness(float value);
    float getStretchingStiffness() const { return m_Desc.stretchingStiffness; }
    void setDampingCoefficient(float value);
    float getDampingCoefficient() const { return m_Desc.dampingCoefficient; }
    void setFriction(float value);
    float getFriction() const { return m_Desc.friction; }
    void setPressure(float value);
    float getPressure() const { return m_Desc.pressure; }
    void setTearFactor(float value);
    float getTearFactor() const { return m_Desc.tearFactor; }
    void setAttachmentTearFactor(float value);
    float getAttachmentTearFactor() const { return m_Desc.attachmentTearFactor; }
    void setAttachmentResponseCoefficient(float value);
    float getAttachmentResponseCoefficient() const { return m_Desc.attachmentResponseCoefficient; }
    void setCollisionResponseCoefficient(float value);
    float getCollisionResponseCoefficient() const { return m_Desc.collisionResponseCoefficient; }
    void setThickness(float value);
    float getThickness() const { return m_Desc.thickness; }
    void setSelfCollisionThickness(float value);
    float getSelfCollisionThickness() const { return m_Desc.selfCollisionThickness; }
    // [Units: kg/m^2]; the mass is density x area, fixed at creation.
    float getDensity() const { return m_Desc.density; }
    void setSolverIterations(int iterations);
    int getSolverIterations() const { return m_Desc.solverIterations; }
    void setGroup(int group);
    int getGroup() const { return m_Desc.collisionGroup; }
    // PhysicsKitClothFlags. Pressure (on a closed mesh), bending, damping, self-collision,
    // static and disable-collision act at once; kClothTearable only on a
    // tearable mesh.
    void setFlags(uint32_t flags);
    uint32_t getFlags() const { return m_Desc.flags; }
    // Added to every particle each substep. [Units: m/s^2]
    void setExternalAcceleration(const PhysicsKitVec3& acceleration) { m_Desc.externalAcceleration = acceleration; }
    PhysicsKitVec3 getExternalAcceleration() const { return m_Desc.externalAcceleration; }

    // The particles inside the shape's geometry now hold to it: to a body
    // through Bullet's anchors, to a static shape by being fixed in place.
    // flags: PhysicsKitClothAttachmentFlags. A tearable attachment lets a
    // particle go once it is stretched past the attachment tear factor: from
    // a body, its distance to its anchor past (factor - 1) x its mean rest
    // link length; from a static shape, a link to a free particle past
    // factor x its rest length. Nothing for a shape without geometry or of
    // another scene.
    void attachToShape(PhysicsKitShape& shape, uint32_t flags);
    void detachFromShape(PhysicsKitShape& shape);
    // Number of particles held by attachments.
    uint32_t getAttachedParticleCount() const;

    // Every particle within radius of position gets force x (1 - d / radius)
    // over the next simulate; mode PhysicsKitForceMode. radius <= 0: the
    // nearest particle alone, in full.
    void addDirectedForceAtPos(const PhysicsKitVec3& position, const PhysicsKitVec3& force, float radius,
                               int mode = kForce);

    // Particle positions, count = getNumberOfParticles(), read at stride
    // bytes: placed there at rest.
    void setPositions(const void* positions, uint32_t stride);
    // Skinned constraints. Each particle stays within its coefficient's
    // maxDistance of its constrain position (0 fixes it there), a sphere
    // moved along the constrain normal by maxDistanceBias x maxDistance (bias
    // clamped to -1..1: at 1 the particle may move only outwards of the
    // skin, at -1 only inwards; no move without normals), and outside its
    // collision sphere, of collisionSphereRadius around the point
    // collisionSphereDistance behind the position along its constrain normal
    // (no sphere when that distance is 0 or below, or without normals).
    // coefficients: 4 floats each (maxDistance, maxDistanceBias,
    // collisionSphereRadius, collisionSphereDistance). Copied; count =
    // getNumberOfParticles().
    void setConstrainPositions(const void* positions, uint32_t stride);
    void setConstrainNormals(const void* normals, uint32_t stride);
    void setConstrainCoefficients(const void* coefficients, uint32_t stride);

    bool isSleeping() const { return m_Sleeping; }
    // Seconds of stillness before it sleeps again.
    void wakeUp(float wakeCounter = 0.4f);
    void putToSleep();

    uint32_t getNumberOfParticles() const;
    void setMeshData(const PhysicsKitMeshData& data) { m_Desc.meshData = data; }
    PhysicsKitMeshData getMeshData() const { return m_Desc.meshData; }
    // What setConstrainCoefficients last gave: 4 floats a particle.
    const std::vector<float>& GetConstrainCoefficients() const { return m_Coefficients; }
    // Vertex splits made since creation.
    uint32_t GetTearCount() const { return m_TearCount; }

    void* userData;

    // Kit internals, for the scene.
    btSoftBody* GetBody() const { return m_Body; }
    bool IsStepped() const;
    // A cloth asleep by its own sleep, not static and colliding, is woken by
    // an awake body of the actors that comes within its thickness of a
    // particle over the next elapsed seconds (its bounds swept by its
    // velocity).
    void WakeIfHit(PhysicsKitActor* const* actors, int count, float elapsed);
    bool CollidesWith(const PhysicsKitActor& actor) const;
    void BeginSubstep(float dt, int substep, int substeps);
    // Between the rigid and the soft solve of a substep: the velocities the
    // soft solve may change, to be taken back.
    void RecordBodyVelocities();
    void EndSubstep(float dt);
    void EndSimulate(float elapsed);
    // Copies the results into the receive buffers.
    void WriteResults();
    void ForgetShape(const PhysicsKitShape& shape);

private:
    struct Attachment
    {
        PhysicsKitShape* shape;
        uint32_t flags;
        std::vector<int> nodes;
    };
    struct PendingForce
    {
        PhysicsKitVec3 position, force;
        float radius;
        int mode;
    };
    struct RecordedBody
    {
        btRigidBody* body;
        float factor;
        float velocity[3], angularVelocity[3];
        float inverseMass, inverseInertia[3];
    };

    void Refuse(const char* message) const;
    void ApplyMaterial();
    void ApplyBending();
    void ApplyPresence();
    // Rest lengths from the rest positions, link constants from the masses.
    void RefreshLinks();
    void RefreshMass(int node);
    void ApplyForces(int substep, int substeps);
    void ApplyConstraints(bool beforeStep);
    // After a substep: the particles against triangle meshes and height
    // fields (PhysicsKitClothConcave.cpp).
    void CollideConcave();
    // After a substep, with self-collision on: the particles against the
    // cloth's own triangles (PhysicsKitClothSelfCollision.cpp).
    void CollideSelf();
    void CutIntoPatches(float meanLink, float thickness);
    // One pass over the patches; true when something moved.
    bool CollideSelfPass(float thickness);
    // Whether the patches' triangles all face less than a right angle from
    // one way.
    bool Smooth(int a, int b) const;
    bool CollideParticleWithFace(int particle, const int* corners, float thickness);
    bool CollideEdges(const int* first, const int* second, float thickness);
    btVector3 RestPositionOf(int node) const;
    void TearAttachments();
    void TearStaticAttachments();
    void TearLinks();
    bool SplitNode(int node, const btVector3& direction);
    uint32_t TearRoom() const;
    bool ShapeHolds(const PhysicsKitShape& shape, const btVector3& point) const;

    PhysicsKitScene& m_Scene;
    PhysicsKitClothDesc m_Desc;
    btSoftBody* m_Body;
    bool m_InWorld;
    bool m_Closed; // pressure acts on closed meshes only
    bool m_Sleeping;
    float m_WakeCounter;
    uint32_t m_TearCount;
    // Per particle: its rest position (world), mass, parent, mean rest link
    // length, and whether a static attachment fixes it.
    std::vector<float> m_RestPositions;
    std::vector<float> m_Masses;
    std::vector<uint16_t> m_Parents;
    std::vector<float> m_RestLinkLength;
    std::vector<int> m_StaticHolds;
    std::vector<Attachment> m_Attachments;
    std::vector<PendingForce> m_Forces;
    std::vector<RecordedBody> m_Recorded;
    std::vector<float> m_ConstrainPositions, m_ConstrainNormals, m_Coefficients;
    std::vector<bool> m_SkinPinned;
    void* m_BendingMaterial;
    // Self-collision's tables, kept for their room.
    struct SelfCollisionRoomHolder
    {
        SelfCollisionRoomHolder();
        ~SelfCollisionRoomHolder();
        SelfCollisionRoomHolder(const SelfCollisionRoomHolder&) = delete;
        SelfCollisionRoomHolder& operator=(const SelfCollisionRoomHolder&) = delete;
        PhysicsKitClothSelfCollisionRoom* room;
    } m_SelfCollision;
};

// The physics manager over the real kit: settings through the SDK's
// parameters and their transfer, the layer matrix, the default material,
// the rebuild of an empty scene, the failed SDK and the cloth slots.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/posix/SystemInfo.h"
#include "Runtime/Dynamics/PhysicsKitAdapters.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"

#include <cstring>

namespace
{
// Checks the physics manager from two sides: through its setters and through its serialized bytes,
// comparing what the SDK, the active scene, the materials and the log then hold. Several tests
// write the manager to bytes, patch single words and read them back, which works because the layer
// matrix is the last field and takes 32 words. Others shut physics down and start it again, since
// the SDK factory and the processor count take effect at start-up. Scene pointers have to be
// fetched again after a rebuild or a restart.
class PhysicsManagerTest : public PhysicsTest
{
protected:
    // The byte offset of a 32-bit value that appears once in the bytes.
    static size_t FindWord(const std::vector<uint8_t>& bytes, uint32_t word)
    {
        // The size of the buffer stands for "not found", so a caller can test the result with a
        // plain less-than.
        size_t found = bytes.size();
        // Tries each byte offset, not just multiples of four, so the search needs no knowledge of
        // the field alignment. Adding 4 on the left keeps a buffer shorter than four bytes from
        // wrapping around.
        for (size_t i = 0; i + 4 <= bytes.size(); ++i)
            if (std::memcmp(&bytes[i], &word, 4) == 0)
            {
                // On a second match found no longer equals the size, so the test fails here but
                // goes on, and the later offset is returned.
                EXPECT_EQ(bytes.size(), found) << "the marker appears once";
                found = i;
            }
        return found;
    }

    // Copies in the machine's own byte order and works at unaligned offsets. The caller must make
    // sure that at + 4 does not pass the end.
    static void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word) { std::memcpy(&bytes[at], &word, 4); }

    // The bytes of the manager with its matrix word `index` replaced.
    std::vector<uint8_t> WithMatrixWord(int index, uint32_t word)
    {
        // Matrix words are addressed from the end of the data: word 3 starts (32 - 3) * 4 = 116
        // bytes before it, word 31 just 4. This holds only while the manager's matrix has 32 words
        // and no field follows it.
        std::vector<uint8_t> bytes = WriteObjectBytes(*m_Manager);
        PutWord(bytes, bytes.size() - (32 - index) * 4, word);
        return bytes;
    }
};

TEST_F(PhysicsManagerTest, SettingsLiveInTheSDKSquaredAndNegatedAndRoundTrip)
{
    m_Manager->SetBounceThreshold(1.5f);
    m_Manager->SetSleepVelocity(0.25f);
    m_Manager->SetSleepAngularVelocity(0.5f);
    m_Manager->SetMaxAngularVelocity(9.0f);
    m_Manager->SetMinPenetrationForPenalty(0.02f);
    const PhysicsSDK& sdk = *GetPhysicsSDK();
    struct Case
    {
        int parameter;
        float value;
    };
    // The bounce threshold is held negated, 1.5 as -1.5. The two sleep velocities are held
    // squared, 0.25 as 0.0625 and 0.5 as 0.25. The last two go in unchanged.
    const Case cases[] = {{4, -1.5f}, {2, 0.0625f}, {3, 0.25f}, {7, 9.0f}, {1, 0.02f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.value, sdk.getParameter(c.parameter)) << "parameter " << c.parameter;

    const std::vector<uint8_t> bytes = WriteObjectBytes(*m_Manager);
    // Moves all five settings away from the written values, so that the getters below can only
    // pass if the read restores them and undoes the square and the sign.
    m_Manager->SetBounceThreshold(3.0f);
    m_Manager->SetSleepVelocity(1.0f);
    m_Manager->SetSleepAngularVelocity(1.0f);
    m_Manager->SetMaxAngularVelocity(1.0f);
    m_Manager->SetMinPenetrationForPenalty(1.0f);
    ASSERT_TRUE(ReadObjectBytes(*m_Manager, bytes));
    EXPECT_FLOAT_EQ(1.5f, m_Manager->GetBounceThreshold());
    EXPECT_FLOAT_EQ(0.25f, m_Manager->GetSleepVelocity());
    EXPECT_FLOAT_EQ(0.5f, m_Manager->GetSleepAngularVelocity());
    EXPECT_FLOAT_EQ(9.0f, m_Manager->GetMaxAngularVelocity());
    EXPECT_FLOAT_EQ(0.02f, m_Manager->GetMinPenetrationForPenalty());

    // Construction and Reset set the penetration; the rest keep their values.
    m_Manager->Reset();
    // The read has just put 0.02 here, so 0.01 can only come from Reset.
    EXPECT_FLOAT_EQ(0.01f, sdk.getParameter(1));
    EXPECT_FLOAT_EQ(1.5f, m_Manager->GetBounceThreshold());
}

TEST_F(PhysicsManagerTest, TheTenFieldsAreWrittenInTransferOrder)
{
    // The matrix must stay last, because the tests that patch its words count back from the end of
    // the data.
    const std::vector<std::string> layout = {
        "m_Gravity Vector3f 200800",         "m_DefaultMaterial PPtr<PhysicMaterial> 800",
        "m_BounceThreshold float 0",      "m_SleepVelocity float 0",
        "m_SleepAngularVelocity float 0", "m_MaxAngularVelocity float 0",
        "m_MinPenetrationForPenalty float 0", "m_SolverIterationCount int 0",
        "m_RaycastsHitTriggers bool 4000",   "m_LayerCollisionMatrix vector 1"};
    EXPECT_EQ(layout, FieldLayout(*m_Manager));
}

TEST_F(PhysicsManagerTest, LoadedIterationCountsAreClampedAndTheSetterToo)
{
    // 57 lies inside the accepted range, so it is written unclamped and can serve as the marker
    // that FindWord looks for.
    m_Manager->SetSolverIterationCount(57);
    std::vector<uint8_t> bytes = WriteObjectBytes(*m_Manager);
    const size_t at = FindWord(bytes, 57);
    // Stops here if the marker is missing, as PutWord would otherwise write past the buffer.
    ASSERT_LT(at, bytes.size());
    struct Case
    {
        int stored, loaded;
    };
    // The accepted range is 1 to 100 with both ends included: 0 and -5 rise to 1, 150 drops to
    // 100, and 42 passes as it is.
    const Case cases[] = {{0, 1}, {-5, 1}, {150, 100}, {100, 100}, {1, 1}, {42, 42}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // The cast keeps the bit pattern, so -5 is stored as 0xFFFFFFFB and is read back as a
        // negative int.
        PutWord(bytes, at, (uint32_t)c.stored);
        ASSERT_TRUE(ReadObjectBytes(*m_Manager, bytes));
        EXPECT_EQ(c.loaded, m_Manager->GetSolverIterationCount());
        m_Manager->SetSolverIterationCount(c.stored);
        EXPECT_EQ(c.loaded, m_Manager->GetSolverIterationCount());
    }
}

TEST_F(PhysicsManagerTest, AStoredMatrixOfAnotherLengthBecomes32WordsWithAWarning)
{
    std::vector<uint8_t> bytes = WriteObjectBytes(*m_Manager);
    // Cut the matrix to 8 words: its count, then 8 words, at the end.
    const size_t countAt = bytes.size() - 33 * 4;
    PutWord(bytes, countAt, 8);
    // Each word gets its own value, so a kept word can be told from a filled one: word 7 becomes
    // 0x10 + 7 = 0x17.
    for (int i = 0; i < 8; ++i)
        PutWord(bytes, countAt + 4 + i * 4, 0x10u + i);
    // Drops the 24 words left over, so that the data ends right after the eight words its count
    // announces.
    bytes.resize(countAt + 4 + 8 * 4);
    LogCapture log;
    ASSERT_TRUE(ReadObjectBytes(*m_Manager, bytes));
    const std::vector<uint32_t>& matrix = m_Manager->GetLayerCollisionMatrix();
    ASSERT_EQ(32u, matrix.size());
    EXPECT_EQ(0x17u, matrix[7]);
    // The words that were not stored are filled with ones. A set bit means that the two layers
    // collide, so nothing is ignored for layers 8 to 31.
    for (size_t i = 8; i < 32; ++i)
        EXPECT_EQ(0xFFFFFFFFu, matrix[i]) << i;
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(kWarningMode, log.Entries()[0].mode);
    EXPECT_TRUE(log.Contains("holds 8 words instead of 32"));
}

TEST_F(PhysicsManagerTest, OnlyTheUpperTriangleOfTheMatrixIsApplied)
{
    // Word 3 says 3 and 5 do not collide, word 5 says they do.
    std::vector<uint8_t> bytes = WithMatrixWord(3, ~(1u << 5));
    // Overwrites word 5, which starts 27 * 4 = 108 bytes before the end, so that it contradicts
    // word 3 about the same pair.
    PutWord(bytes, bytes.size() - (32 - 5) * 4, 0xFFFFFFFFu);
    ASSERT_TRUE(ReadObjectBytes(*m_Manager, bytes));
    m_Manager->PostLoad(0);
    // The word of the lower layer decides, bit 5 of word 3, and the answer is the same whichever
    // layer is named first.
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(3, 5));
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(5, 3));
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(5, 6));
}

TEST_F(PhysicsManagerTest, LayerCallsCheckTheRangeAndKeepMatrixAndSceneInStep)
{
    struct Case
    {
        int layer1, layer2;
    };
    // Valid layers are 0 to 31. The cases put the bad number second, first and on both sides.
    const Case bad[] = {{3, 32}, {-1, 0}, {32, 32}};
    for (const Case& c : bad)
    {
        SCOPED_TRACE(std::to_string(c.layer1) + ", " + std::to_string(c.layer2));
        LogCapture log;
        m_Manager->IgnoreLayerCollision(c.layer1, c.layer2, true);
        EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(c.layer1, c.layer2));
        // One entry comes from the setter and one from the getter, as each checks the range for
        // itself. The getter also answers false.
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("layer numbers must be between 0 and 32", log.Entries()[0].message);
        EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
    }
    // The refused calls must leave no trace: all bits set means that no pair is ignored.
    EXPECT_EQ(std::vector<uint32_t>(32, 0xFFFFFFFFu), m_Manager->GetLayerCollisionMatrix());

    m_Manager->IgnoreLayerCollision(5, 9, true);
    const std::vector<uint32_t>& matrix = m_Manager->GetLayerCollisionMatrix();
    // A pair is kept in both words, so ignoring 5 and 9 clears bit 9 of word 5 and bit 5 of word
    // 9.
    EXPECT_EQ(~(1u << 9), matrix[5]);
    EXPECT_EQ(~(1u << 5), matrix[9]);
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(9, 5));
    // The kit's flag has the opposite sense: it is true when the groups collide, so an ignored
    // pair reads false.
    EXPECT_FALSE(GetDynamicsScene()->getGroupCollisionFlag(5, 9));
    m_Manager->IgnoreLayerCollision(9, 5, false);
    // matrix is a reference to the manager's own words and shows the second call too. Naming the
    // layers in the other order undoes the first call completely.
    EXPECT_EQ(std::vector<uint32_t>(32, 0xFFFFFFFFu), matrix);
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(5, 9));
}

TEST_F(PhysicsManagerTest, IgnoreCollisionNeedsBothShapes)
{
    LogCapture log;
    m_Manager->IgnoreCollision(nullptr, nullptr, true);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision",
              log.Entries()[0].message);

    PhysicsKitShapeDesc shape(kShapeSphere);
    PhysicsKitActorDesc desc;
    // The description holds just a pointer, so the shape has to outlive both createActor calls
    // below.
    desc.shapes.push_back(&shape);
    PhysicsKitActor* a = GetDynamicsScene()->createActor(desc);
    PhysicsKitActor* b = GetDynamicsScene()->createActor(desc);
    m_Manager->IgnoreCollision(a->getShapes()[0], b->getShapes()[0], true);
    // Ignoring is recorded on this pair of shapes in the scene, and the call with false takes the
    // flags back to 0.
    EXPECT_EQ((uint32_t)kIgnorePair, GetDynamicsScene()->getShapePairFlags(*a->getShapes()[0], *b->getShapes()[0]));
    m_Manager->IgnoreCollision(a->getShapes()[0], b->getShapes()[0], false);
    EXPECT_EQ(0u, GetDynamicsScene()->getShapePairFlags(*a->getShapes()[0], *b->getShapes()[0]));
    // The count is still that of the refused null call, so the two valid calls logged nothing.
    EXPECT_EQ(1u, log.Count());
}

TEST_F(PhysicsManagerTest, TheDefaultMaterialFillsIndexZero)
{
    // With no default material set, index 0 still gets usable values, 0.6 for both frictions, and
    // the cached pointer is null.
    m_Manager->ApplyDefaultMaterial();
    EXPECT_EQ(nullptr, m_Manager->GetCachedDefaultMaterial());
    EXPECT_FLOAT_EQ(0.6f, KitMaterial(0).dynamicFriction);
    EXPECT_FLOAT_EQ(0.6f, KitMaterial(0).staticFriction);

    PhysicMaterial* rubber = NewMaterial("Rubber");
    rubber->SetDynamicFriction(0.9f);
    rubber->SetStaticFriction(1.1f);
    rubber->SetBounciness(0.7f);
    rubber->SetBounceCombine(3);
    rubber->PostLoad(0);
    m_Manager->SetDefaultMaterial(rubber);
    m_Manager->ApplyDefaultMaterial();
    EXPECT_EQ(rubber, m_Manager->GetCachedDefaultMaterial());
    const PhysicsKitMaterialDesc index0 = KitMaterial(0);
    EXPECT_FLOAT_EQ(0.9f, index0.dynamicFriction);
    EXPECT_FLOAT_EQ(1.1f, index0.staticFriction);
    EXPECT_FLOAT_EQ(0.7f, index0.restitution);
    EXPECT_EQ(3, index0.restitutionCombineMode);
    // Index 0 takes over the values of the default material, while the material keeps an index of
    // its own for colliders that name it directly.
    EXPECT_NE(0, rubber->GetMaterialIndex());
}

TEST_F(PhysicsManagerTest, TheScenesAreMadeWithTheirPairFlagsGroupsAndMaterials)
{
    PhysicsKitScene& scene = *GetDynamicsScene();
    // The table is symmetric, and the higher group of a pair decides its flags: 0 with 0 gives
    // none, a pair whose higher group is 1 gives 6, and one with group 2 gives 14.
    const uint32_t expected[3][3] = {{0, 6, 14}, {6, 6, 14}, {14, 14, 14}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(expected[i][j], scene.getActorGroupPairFlags(i, j)) << i << ", " << j;
    EXPECT_FALSE(scene.getGroupCollisionFlag(3, 3));
    EXPECT_TRUE(scene.getGroupCollisionFlag(3, 4));
    // Indices 0 to 2 are taken by the manager itself. The last two differ in that index 2 has
    // friction switched off.
    ASSERT_NE(nullptr, scene.getMaterialFromIndex(2));
    EXPECT_EQ(0u, scene.getMaterialFromIndex(1)->getFlags() & kMaterialDisableFriction);
    EXPECT_NE(0u, scene.getMaterialFromIndex(2)->getFlags() & kMaterialDisableFriction);
    PhysicsKitVec3 gravity = scene.getGravity();
    EXPECT_FLOAT_EQ(-9.81f, gravity.y);
    ASSERT_NE(nullptr, GetInactiveDynamicsScene());
    EXPECT_NE(&scene, GetInactiveDynamicsScene());

    // A change of gravity reaches the live scene at once, without a PostLoad.
    m_Manager->SetGravity(Vector3f(0, -20, 0));
    EXPECT_FLOAT_EQ(-20.0f, scene.getGravity().y);
}

TEST_F(PhysicsManagerTest, AnEmptySceneIsRebuiltWithItsMaterialsAndOneWithAnActorIsKept)
{
    // The two materials get different frictions, so that after the rebuild each index can be
    // matched to its owner.
    PhysicMaterial* ice = NewMaterial("Ice");
    ice->SetDynamicFriction(0.05f);
    ice->PostLoad(0);
    PhysicMaterial* mud = NewMaterial("Mud");
    mud->SetDynamicFriction(2.0f);
    mud->PostLoad(0);
    m_Manager->SetGravity(Vector3f(0, -3, 0));
    m_Manager->IgnoreLayerCollision(7, 8, true);
    // Marks this scene with a value that the manager does not know. It stays only as long as the
    // scene itself does, so it tells a kept scene from a new one.
    GetDynamicsScene()->setActorGroupPairFlags(9, 9, 99);

    // With an actor nothing happens.
    PhysicsKitShapeDesc shape(kShapeSphere);
    PhysicsKitActorDesc desc;
    desc.shapes.push_back(&shape);
    PhysicsKitActor* actor = GetDynamicsScene()->createActor(desc);
    m_Manager->LevelWorldDestroyed();
    EXPECT_EQ(99u, GetDynamicsScene()->getActorGroupPairFlags(9, 9));
    // The actor was the thing that kept the scene alive, so the next call may rebuild it.
    GetDynamicsScene()->releaseActor(*actor);

    GetDynamicsScene()->releaseMaterial(*GetDynamicsScene()->createMaterial(PhysicsKitMaterialDesc()));
    m_Manager->LevelWorldDestroyed();
    // Fetched again because the rebuild replaces the scene, and anything taken from the old one no
    // longer applies.
    PhysicsKitScene& scene = *GetDynamicsScene();
    EXPECT_EQ(0u, scene.getActorGroupPairFlags(9, 9)) << "a new scene";
    EXPECT_EQ(14u, scene.getActorGroupPairFlags(2, 2));
    // Indices 3 and 4 of the new scene, read again by the materials.
    EXPECT_EQ(7, ice->GetMaterialIndex() + mud->GetMaterialIndex());
    // With both indices above 2, the sum of 7 leaves only 3 and 4. Which material gets which index
    // is left open.
    EXPECT_GT(ice->GetMaterialIndex(), 2);
    EXPECT_GT(mud->GetMaterialIndex(), 2);
    EXPECT_FLOAT_EQ(0.05f, scene.getMaterialFromIndex(ice->GetMaterialIndex())->getDynamicFriction());
    EXPECT_FLOAT_EQ(2.0f, scene.getMaterialFromIndex(mud->GetMaterialIndex())->getDynamicFriction());
    // The manager's own post-load ran.
    EXPECT_FLOAT_EQ(-3.0f, scene.getGravity().y);
    EXPECT_FALSE(scene.getGroupCollisionFlag(7, 8));
}

// Stands in as the SDK factory and makes nothing, which drives InitializePhysics down its failure
// path.
PhysicsSDK* FailToMakeSDK(uint32_t, PhysicsKitAllocator*, PhysicsKitOutputStream*)
{
    return nullptr;
}

TEST_F(PhysicsManagerTest, WithoutAnSDKStartUpLogsAndOnlyTheSettingsAreKept)
{
    SetManagerInTable(kPhysicsManagerIndex, nullptr);
    PhysicsManager::CleanupPhysics();
    // Must be installed before InitializePhysics, which asks the factory for the SDK.
    SetPhysicsSDKFactory(&FailToMakeSDK);
    LogCapture log;
    PhysicsManager::InitializePhysics();
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Couldn't load physics", log.Entries()[0].message);
    EXPECT_EQ(0x8011, log.Entries()[0].mode);
    EXPECT_EQ(nullptr, GetPhysicsSDK());
    EXPECT_EQ(nullptr, GetDynamicsScene());

    PhysicsManager* manager = NewManager();
    manager->SetBounceThreshold(5.0f);
    manager->SetSleepAngularVelocity(0.5f);
    manager->SetMaxAngularVelocity(9.0f);
    manager->SetMinPenetrationForPenalty(0.2f);
    manager->SetSolverIterationCount(20);
    // With an SDK the calls for layer 40 and for null shapes each log an error. Here they return
    // silently, as the log count at the end shows.
    manager->IgnoreLayerCollision(1, 2, true);
    manager->IgnoreLayerCollision(1, 40, true);
    manager->IgnoreCollision(nullptr, nullptr, true);
    manager->ApplyDefaultMaterial();
    manager->PostLoad(0);
    manager->RecreateSceneIfEmpty();
    // The SDK-held settings answer what was last set, 0 before any; the
    // minimum penetration stays 1.
    EXPECT_FLOAT_EQ(5.0f, manager->GetBounceThreshold());
    EXPECT_FLOAT_EQ(0.0f, manager->GetSleepVelocity());
    EXPECT_FLOAT_EQ(0.5f, manager->GetSleepAngularVelocity());
    EXPECT_FLOAT_EQ(9.0f, manager->GetMaxAngularVelocity());
    EXPECT_FLOAT_EQ(1.0f, manager->GetMinPenetrationForPenalty());
    // The 20 set above is not taken without an SDK, and the count stays at 6. The ignored pair
    // below is dropped in the same way.
    EXPECT_EQ(6, manager->GetSolverIterationCount());
    EXPECT_FALSE(manager->GetIgnoreLayerCollision(1, 2));
    EXPECT_EQ(std::vector<uint32_t>(32, 0xFFFFFFFFu), manager->GetLayerCollisionMatrix());
    PhysicMaterial* material = NewMaterial("Lonely");
    material->PostLoad(0);
    material->SetBounciness(0.5f);
    // The material keeps its own values, but -1 says that it has no counterpart in the kit.
    EXPECT_EQ(-1, material->GetMaterialIndex());
    EXPECT_FLOAT_EQ(0.5f, material->GetBounciness());
    // The settings still write, with the SDK-held fields as no SDK gives them.
    ASSERT_TRUE(ReadObjectBytes(*manager, WriteObjectBytes(*manager)));
    // The one entry is the start-up message, so none of the calls since then has logged anything.
    EXPECT_EQ(1u, log.Count());
}

TEST_F(PhysicsManagerTest, ClothSlotsFollowTheProcessorCount)
{
    struct Case
    {
        int processors, slots;
    };
    // Four slots for each processor up to 32, but a single processor gets just one: 7 gives 28, 8
    // gives 32, and 64 is capped at 32.
    const Case cases[] = {{1, 1}, {2, 8}, {7, 28}, {8, 32}, {64, 32}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.processors);
        SetProcessorCountForTests(c.processors);
        EXPECT_EQ(c.processors, GetProcessorCount());
        // The number of slots is fixed at start-up, so physics is restarted for each processor
        // count.
        PhysicsManager::CleanupPhysics();
        PhysicsManager::InitializePhysics();
        EXPECT_EQ(c.slots, GetClothSceneSlotCount());
    }
    // Zero ends the override, so later tests see the machine's own count again.
    SetProcessorCountForTests(0);
    EXPECT_GE(GetProcessorCount(), 1);
}

TEST_F(PhysicsManagerTest, OldFieldNamesAreRegisteredAtStartUp)
{
    const FieldNameConversions& renames = GetFieldNameConversions();
    struct Case
    {
        const char* className;
        const char* oldName;
        const char* newName;
    };
    const Case cases[] = {{"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
                          {"PhysicMaterial", "bouncyness", "bounciness"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.oldName);
        // The table is keyed by the class and the current name and holds the set of old names, so
        // a lookup starts from the name the code uses now.
        auto found = renames.find(ClassAndFieldName(c.className, c.newName));
        ASSERT_NE(renames.end(), found);
        EXPECT_EQ(1u, found->second.count(c.oldName));
    }
}
TEST_F(PhysicsManagerTest, KitOutputReachesTheLogExceptDebugWarnings)
{
    LogCapture log;
    ErrorStream& stream = GetPhysicsErrorStream();
    stream.reportError(kKitErrorDebugWarning, "dropped", "kit.cpp", 3);
    EXPECT_EQ(0u, log.Count());
    stream.reportError(kKitErrorInvalidParameter, "refused", "kit.cpp", 7);
    EXPECT_TRUE(stream.reportAssertViolation("asserted", "kit.cpp", 9));
    stream.print("printed");
    const std::vector<CapturedLogEntry> entries = log.Entries();
    // Four calls were made and three arrive, each with a mode of its own: error, assert and log.
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("refused", entries[0].message);
    EXPECT_EQ("kit.cpp", entries[0].file);
    EXPECT_EQ(7, entries[0].line);
    EXPECT_EQ(kErrorMode, entries[0].mode);
    EXPECT_EQ(kAssertMode, entries[1].mode);
    EXPECT_EQ(9, entries[1].line);
    EXPECT_EQ(kLogMode, entries[2].mode);

    // A refusal of the kit itself takes the same way.
    GetDynamicsScene()->setGroupCollisionFlag(40, 0, true);
    // Group 40 is out of range, so the kit refuses it and its message becomes the fourth entry.
    EXPECT_EQ(4u, log.Count());
    EXPECT_EQ(kErrorMode, log.Entries()[3].mode);

    NovodexAllocator& allocator = GetPhysicsAllocator();
    void* block = allocator.malloc(40);
    ASSERT_NE(nullptr, block);
    // 40 is not a multiple of 16, so the alignment has to come from the allocator and not from the
    // size.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
    // The block may move when it grows, so the returned pointer replaces the old one and must be
    // aligned as well.
    block = allocator.realloc(block, 4000);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
    allocator.free(block);
}
} // namespace

/*
 * Checks the table of engine classes against a list kept here as text, then the queries and the
 * object creation that rest on that table. ExpectedClasses turns the list into records and
 * RegisteredIDs reads the live table, so the first test can compare the two in both directions.
 * Later tests use literal class IDs from the same list, so adding a class or changing its base may
 * need edits in several tests. Tests that create objects also destroy them, because live objects
 * stay findable through a global map and would show up in later searches.
 */
#include "ObjectModelTestContext.h"

#include "Runtime/BaseClasses/ClassTableStatus.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

namespace
{
using ObjectModelTestContext::Create;

// The engine's registered classes besides Object, as "ID Name (base[, abstract])".
const char* const kExpectedClasses =
    "1 GameObject (18), 2 Component (18), 3 LevelGameManager (9, abstract), 4 Transform (2), "
    "5 TimeManager (6), 6 GlobalGameManager (9, abstract), 8 Behaviour (2, abstract), "
    "9 GameManager (0, abstract), 11 AudioManager (6), 12 ParticleAnimator (2), 13 InputManager (6), "
    "15 EllipsoidParticleEmitter (88), 17 Pipeline (2), 18 EditorExtension (0), 20 Camera (8), "
    "21 Material (130), 23 MeshRenderer (25), 25 Renderer (2, abstract), 26 ParticleRenderer (25), "
    "27 Texture (130, abstract), 28 Texture2D (27), 29 Scene (3), 30 RenderManager (6), "
    "33 MeshFilter (2), 41 OcclusionPortal (2), 43 Mesh (130), 45 Skybox (8), "
    "47 QualitySettings (6), 48 Shader (49), 49 TextAsset (130), 52 NotificationManager (6), "
    "54 Rigidbody (2), 55 PhysicsManager (6), 56 Collider (2, abstract), 57 Joint (2, abstract), "
    "59 HingeJoint (57), 64 MeshCollider (56), 65 BoxCollider (56), 71 AnimationManager (6), "
    "74 AnimationClip (130), 75 ConstantForce (8), 76 WorldParticleCollider (2), 78 TagManager (6), "
    "81 AudioListener (180), 82 AudioSource (180), 83 AudioClip (130), 84 RenderTexture (27), "
    "87 MeshParticleEmitter (88), 88 ParticleEmitter (2, abstract), 89 Cubemap (28), "
    "92 GUILayer (8), 94 ScriptMapper (6), 96 TrailRenderer (25), 98 DelayedCallManager (6), "
    "102 TextMesh (2), 104 RenderSettings (3), 108 Light (8), 109 CGProgram (49), 111 Animation (8), "
    "114 MonoBehaviour (8), 115 MonoScript (49), 116 MonoManager (6), 117 Texture3D (28), "
    "119 Projector (8), 120 LineRenderer (25), 121 Flare (130), 122 Halo (8), 123 LensFlare (8), "
    "124 FlareLayer (8), 125 HaloLayer (8), 126 NavMeshLayers (6), 127 HaloManager (3), "
    "128 Font (130), 129 PlayerSettings (6), 130 NamedObject (18, abstract), 131 GUITexture (133), "
    "132 GUIText (133), 133 GUIElement (8, abstract), 134 PhysicMaterial (130), "
    "135 SphereCollider (56), 136 CapsuleCollider (56), 137 SkinnedMeshRenderer (25), "
    "138 FixedJoint (57), 140 RaycastCollider (56), 141 BuildSettings (6), 142 AssetBundle (130), "
    "143 CharacterController (56), 144 CharacterJoint (57), 145 SpringJoint (57), "
    "146 WheelCollider (56), 147 ResourceManager (6), 148 NetworkView (8), 149 NetworkManager (6), "
    "150 PreloadData (130), 153 ConfigurableJoint (57), 154 TerrainCollider (56), "
    "155 MasterServerInterface (6), 156 TerrainData (130), 157 LightmapSettings (3), "
    "158 WebCamTexture (27), 160 InteractiveCloth (183), 161 ClothRenderer (25), "
    "163 SkinnedCloth (183), 164 AudioReverbFilter (181), 165 AudioHighPassFilter (181), "
    "166 AudioChorusFilter (181), 167 AudioReverbZone (8), 168 AudioEchoFilter (181), "
    "169 AudioLowPassFilter (181), 170 AudioDistortionFilter (181), "
    "180 AudioBehaviour (8, abstract), 181 AudioFilter (8, abstract), 182 WindZone (8), "
    "183 Cloth (8, abstract), 184 SubstanceArchive (130), 185 ProceduralMaterial (21), "
    "186 ProceduralTexture (27), 191 OffMeshLink (2), 192 OcclusionArea (2), 193 Tree (2), "
    "194 NavMesh (130), 195 NavMeshAgent (8), 196 NavMeshSettings (3), 197 LightProbes (130), "
    "198 ParticleSystem (2), 199 ParticleSystemRenderer (25), 205 LODGroup (2), "
    "220 LightProbeGroup (2)";

// One parsed row of the list. A baseClassID of -1 means that the class has no base, which is the
// case for Object alone.
struct ExpectedClass
{
    int classID;
    std::string name;
    int baseClassID;
    bool isAbstract;
};

// Parses the list one entry at a time, skipping the commas between entries. "4 Transform (2)"
// becomes {4, "Transform", 2, false} and "9 GameManager (0, abstract)" becomes {9, "GameManager",
// 0, true}. An entry that breaks the format is dropped without an error, so the fixed count in the
// first test is what reveals a typing mistake.
std::vector<ExpectedClass> ExpectedClasses()
{
    std::vector<ExpectedClass> classes;
    // Object is added by hand because an entry of the list must name a base as an unsigned number,
    // and Object has none.
    classes.push_back({0, "Object", -1, true});
    // Group 4 is optional; whether it took part in the match decides isAbstract.
    const std::regex entry("(\\d+) (\\w+) \\((\\d+)(, abstract)?\\)");
    // The regex iterators point into this string and at the regex, so both must outlive the loop.
    // Iterating over a temporary string would leave them dangling.
    const std::string text = kExpectedClasses;
    for (std::sregex_iterator i(text.begin(), text.end(), entry), end; i != end; ++i)
        classes.push_back({std::stoi((*i)[1]), (*i)[2], std::stoi((*i)[3]), (*i)[4].matched});
    return classes;
}

// Probes each ID below kClassIDCount. A null record marks a gap in the numbering, such as 7, and
// is left out.
std::set<int> RegisteredIDs()
{
    std::set<int> ids;
    for (int id = 0; id < int(kClassIDCount); ++id)
        if (Object::GetClassTypeRecord(id) != nullptr)
            ids.insert(id);
    return ids;
}

TEST(ClassRegistry, RegistersEveryEngineClassWithItsIDNameBaseAndKind)
{
    const std::vector<ExpectedClass> expected = ExpectedClasses();
    // Object plus the 128 entries of the list.
    ASSERT_EQ(129u, expected.size());
    // The loop below proves that each listed class is registered; the equal count proves the
    // reverse. One registered class that is absent from the list would give 130 here.
    EXPECT_EQ(129u, RegisteredIDs().size());
    for (const ExpectedClass& c : expected)
    {
        SCOPED_TRACE(c.name);
        const ClassTypeRecord* record = Object::GetClassTypeRecord(c.classID);
        // An assertion rather than an expectation, because the record is dereferenced right below.
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.name, record->className);
        EXPECT_EQ(c.classID, record->classID);
        EXPECT_EQ(c.isAbstract, record->isAbstract);
        // The root's missing base is a null pointer in the record, not a record with ID -1.
        if (c.baseClassID < 0)
        {
            EXPECT_EQ(nullptr, record->base);
        }
        else
        {
            ASSERT_NE(nullptr, record->base);
            EXPECT_EQ(c.baseClassID, record->base->classID);
        }
        // Looking the name up must lead back to the same ID, so a name used by two classes would
        // fail for one of them.
        EXPECT_EQ(c.classID, Object::GetClassIDByName(c.name.c_str()));
        // The factory is null exactly for abstract classes, so the flag and the ability to create
        // an instance can't drift apart.
        EXPECT_EQ(c.isAbstract, record->factory == nullptr);
        EXPECT_GE(record->size, int(sizeof(Object)));
    }
}

// Covers the answers for unknown input as well: -1 for a name that isn't registered and an empty
// string, not null, for an ID without a class. Names are matched with regard to case, so
// "transform" is unknown.
TEST(ClassRegistry, NameAndBaseQueries)
{
    EXPECT_EQ(4, Object::GetClassIDByName("Transform"));
    EXPECT_EQ(-1, Object::GetClassIDByName("NoSuchClass"));
    EXPECT_EQ(-1, Object::GetClassIDByName("transform"));
    EXPECT_EQ(2, Object::GetClassIDByNameString(string_labeled<kMemSTL>("Component")));
    EXPECT_STREQ("", Object::GetClassNameByID(7));
    EXPECT_STREQ("", Object::GetClassNameByID(5000));
    EXPECT_STREQ("NavMeshSettings", Object::GetClassNameByID(196));
    EXPECT_EQ(2, Object::GetBaseClassID(4));
    // The root reports itself as its base here, although its record holds a null base. Code that
    // climbs with GetBaseClassID must therefore stop at 0 and not wait for -1.
    EXPECT_EQ(0, Object::GetBaseClassID(0));
    // EditorExtension adds nothing to the size of Object, so its record must carry the same size.
    EXPECT_EQ(sizeof(Object), sizeof(EditorExtension));
    EXPECT_EQ(int(sizeof(Object)), Object::GetClassTypeRecord(ClassID::EditorExtension)->size);
}

// The relation is reflexive and follows the whole chain of bases. For Transform the chain is 4, 2,
// 18, 0, so 4 derives from 2 and 18 but 2 doesn't derive from 4.
TEST(ClassRegistry, DerivedFromMatrix)
{
    for (int id : RegisteredIDs())
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Object::IsDerivedFromClassID(id, id));
        EXPECT_TRUE(Object::IsDerivedFromClassID(id, ClassID::Object));
        if (id != ClassID::Object)
        {
            EXPECT_FALSE(Object::IsDerivedFromClassID(ClassID::Object, id));
        }
    }
    EXPECT_TRUE(Object::IsDerivedFromClassID(4, 2));
    EXPECT_TRUE(Object::IsDerivedFromClassID(4, 18));
    EXPECT_FALSE(Object::IsDerivedFromClassID(2, 4));
    // Through several bases: ProceduralMaterial -> Material -> NamedObject -> EditorExtension.
    EXPECT_TRUE(Object::IsDerivedFromClassID(185, 130));
    // The chain of 185 is 21, 130, 18, 0 and never passes Component.
    EXPECT_FALSE(Object::IsDerivedFromClassID(185, 2));

    // An unregistered ID is related to nothing. The inner loop also reaches the pair of the ID
    // with itself and the pair with Object, which are true for registered classes and must be
    // false here.
    for (int unregistered : {7, 10, 219})
        for (int id = 0; id < int(kClassIDCount); ++id)
        {
            EXPECT_FALSE(Object::IsDerivedFromClassID(unregistered, id));
            EXPECT_FALSE(Object::IsDerivedFromClassID(id, unregistered));
        }
    // IDs outside the table must give false on either side instead of being used as an index.
    EXPECT_FALSE(Object::IsDerivedFromClassID(-1, 0));
    EXPECT_FALSE(Object::IsDerivedFromClassID(0, -1));
    EXPECT_FALSE(Object::IsDerivedFromClassID(100000, 0));
}

// The class asked for counts as derived from itself. Collider is abstract, so 56 is missing from
// the first result and leads the second one.
TEST(ClassRegistry, FindAllDerivedClassesIsAscendingAndCanSkipAbstract)
{
    vector_labeled<int> concrete;
    Object::FindAllDerivedClasses(ClassID::Collider, concrete, true);
    EXPECT_EQ((vector_labeled<int>{64, 65, 135, 136, 140, 143, 146, 154}), concrete);

    vector_labeled<int> all;
    Object::FindAllDerivedClasses(ClassID::Collider, all, false);
    EXPECT_EQ((vector_labeled<int>{56, 64, 65, 135, 136, 140, 143, 146, 154}), all);

    // The abstract class 3 is listed along with its five subclasses. Managers based on 6 are not,
    // since they share only the base 9 with it.
    vector_labeled<int> managers;
    Object::FindAllDerivedClasses(ClassID::LevelGameManager, managers, false);
    EXPECT_EQ((vector_labeled<int>{3, 29, 104, 127, 157, 196}), managers);
}

// Besides abstract classes this tries 7, a gap in the table, 221, one past the highest listed ID,
// and -3, a negative ID. Each must give null rather than a half made object.
TEST(ClassRegistry, CreateByClassIDGivesNullForAbstractAndUnknownClasses)
{
    for (int id : {ClassID::Object, ClassID::GameManager, ClassID::GlobalGameManager, ClassID::NamedObject,
                   ClassID::Collider, ClassID::Behaviour, 7, 221, -3})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(nullptr, Create(id));
    }
}

TEST(ClassRegistry, CreateByClassIDAssignsARuntimeIDAndRegistersTheObject)
{
    Object* gameObject = Create(ClassID::GameObject);
    ASSERT_NE(nullptr, gameObject);
    EXPECT_EQ(ClassID::GameObject, gameObject->GetClassID());
    EXPECT_STREQ("GameObject", gameObject->GetClassName());
    // IDs given out at runtime are negative and even, and they count down in steps of 2: if this
    // object got -10, the next would get -12.
    EXPECT_LT(gameObject->GetInstanceID(), 0);
    EXPECT_EQ(0, gameObject->GetInstanceID() % 2);
    EXPECT_EQ(gameObject, FindLiveObjectByInstanceID(gameObject->GetInstanceID()));
    EXPECT_EQ(kMemBaseObject, gameObject->GetMemoryLabel());

    Object* next = Create(ClassID::EditorExtension);
    EXPECT_EQ(gameObject->GetInstanceID() - 2, next->GetInstanceID());
    Object::Destroy(gameObject);
    Object::Destroy(next);
}

// The creation mode decides whether the new object enters the ID map and who takes the map's lock.
// Explicit IDs are used so that the lookups can't meet an ID given out at runtime.
TEST(ClassRegistry, CreateByClassIDWithAGivenIDEntersTheMapByMode)
{
    Object* mainThread = Object::CreateByClassID(ClassID::EditorExtension, 5000, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(mainThread, FindLiveObjectByInstanceID(5000));

    // The NoLock mode expects the caller to hold the map's lock already, so both creations stand
    // between lock and unlock.
    Object::LockInstanceIDMap();
    Object* noLock = Object::CreateByClassID(ClassID::EditorExtension, 5002, kMemBaseObject, kCreateObjectDefaultNoLock);
    // With 0 passed as the ID, the object is looked up below under the ID it reports itself.
    Object* fresh = Object::CreateByClassID(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    Object::UnlockInstanceIDMap();
    EXPECT_EQ(noLock, FindLiveObjectByInstanceID(5002));
    EXPECT_EQ(fresh, FindLiveObjectByInstanceID(fresh->GetInstanceID()));

    // The loading thread's mode leaves the map entry to the persistent manager.
    Object* loaded = Object::CreateByClassID(ClassID::EditorExtension, 5004, kMemBaseObject, kCreateObjectFromNonMainThread);
    EXPECT_EQ(5004, loaded->GetInstanceID());
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(5004));
    // Until this call the object knows its ID, but a lookup can't find it.
    Object::RegisterInstanceID(loaded);
    EXPECT_EQ(loaded, FindLiveObjectByInstanceID(5004));

    for (Object* o : {mainThread, noLock, fresh, loaded})
        Object::Destroy(o);
    // Destroying an object also removes its map entry, even when it was registered by hand.
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(5004));
}

// Both classes must produce working components, not just table rows. The checks go through the
// class ID, the C++ type and the engine's own cast, which must refuse a manager type for a
// component.
TEST(ClassRegistry, TheLastPlaceholderRowsAreRealClasses)
{
    // Pipeline and ClothRenderer were the table's last placeholders.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    for (int classID : {(int)ClassID::Pipeline, (int)ClassID::ClothRenderer})
    {
        SCOPED_TRACE(classID);
        ASSERT_TRUE(IsRealClassInTable(classID));
        ASSERT_FALSE(IsPlaceholderClassInTable(classID));
        Object* object = Create(classID);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(classID, object->GetClassID());
        EXPECT_NE(nullptr, dynamic_cast<Orrex::Component*>(object));
        EXPECT_EQ(nullptr, DynamicObjectCast<GameManager>(object));
        Object::Destroy(object);
    }
    Object* renderer = Create(ClassID::ClothRenderer);
    EXPECT_STREQ("ClothRenderer", renderer->GetClassName());
    EXPECT_TRUE(renderer->IsDerivedFrom(ClassID::Renderer));
    Object::Destroy(renderer);
    // The device is a local variable, so the global pointer has to be cleared before it goes out
    // of scope.
    SetGfxDevice(nullptr);
}

TEST(ClassRegistry, FindAllDerivedObjectsWalksLiveObjects)
{
    // Textures take their IDs from the device.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // Other named objects may already be alive, so the count is compared with this earlier one
    // instead of a fixed number.
    vector_labeled<int> before;
    Object::FindAllDerivedObjects(ClassID::NamedObject, &before, true);

    Object* a = Create(ClassID::Mesh);
    Object* b = Create(ClassID::Texture2D);
    Object* c = Create(ClassID::Transform);
    // The positive ID 7000 next to the negative runtime IDs makes the check for ascending order
    // cover both signs.
    Object* d = Object::CreateByClassID(ClassID::Material, 7000, kMemBaseObject, kCreateObjectDefault);

    vector_labeled<int> ids;
    // The three are the mesh, the texture and the material. The transform's chain is 4, 2, 18, 0
    // and doesn't reach NamedObject.
    EXPECT_EQ(int(before.size()) + 3, Object::FindAllDerivedObjects(ClassID::NamedObject, &ids, true));
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (Object* o : {a, b, d})
        EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), o->GetInstanceID()));
    EXPECT_EQ(ids.end(), std::find(ids.begin(), ids.end(), c->GetInstanceID()));

    vector_labeled<Object*> textures;
    EXPECT_EQ(1, Object::FindAllDerivedObjectPointers(ClassID::Texture, &textures, true));
    EXPECT_EQ(b, textures[0]);
    // A null output list is allowed and gives just the count.
    EXPECT_EQ(1, Object::FindAllDerivedObjectPointers(ClassID::Texture, nullptr, false));

    for (Object* o : {a, b, c, d})
        Object::Destroy(o);
    EXPECT_EQ(0, Object::FindAllDerivedObjects(ClassID::Texture, nullptr, false));
    SetGfxDevice(nullptr);
}
} // namespace

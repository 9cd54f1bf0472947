/*
 * Tests how components get onto a game object: which other components a class requires, when an
 * add is refused, and what the object holds afterwards. Cases are mostly tables of a request, the
 * expected message and the expected class IDs in array order, because a refused request can still
 * leave components behind. Engine classes are tested with the WorldTest fixture. Script behaviours
 * use ScriptAddingTest, which adds a fake scripting host that supplies script descriptions and
 * records which script was bound to which behaviour.
 */
#include "FakeComponentScripting.h"
#include "GameObjectTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ComponentRequirements.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GameObjectTestContext;
using Orrex::Component;
using Orrex::GameObject;

namespace
{
// TEST_F takes the fixture's name as the suite name, so the alias gives these tests their own
// suite without a new class.
typedef WorldTest ComponentAddingTest;

// Gives an object without any component, not even a Transform, so that tests can see which
// components an add brings along. NewGameObject, used by other tests here, starts with a
// Transform.
GameObject& NewEmptyGameObject(const char* name)
{
    // The list of names ends at a null pointer, so this is an empty list.
    static const char* const kNone[] = {nullptr};
    return CreateGameObject(name, kNone);
}

// The table gives direct requirements only. HingeJoint lists Rigidbody but not the Transform that
// a Rigidbody needs in turn; following that chain is the job of AddComponent.
TEST(ComponentRequirements, RulesCoverSubclassesAndStayExact)
{
    struct Case
    {
        int classID;
        std::vector<int> required;
    };
    // Rules reach subclasses: BoxCollider needs a Transform like other colliders. ClothRenderer
    // has the Transform of Renderer followed by its own InteractiveCloth, and this order matters
    // because the lists are compared element by element.
    const Case kCases[] = {
        {ClassID::MeshRenderer, {ClassID::Transform}},
        {ClassID::Renderer, {ClassID::Transform}},
        {ClassID::BoxCollider, {ClassID::Transform}},
        {ClassID::HingeJoint, {ClassID::Rigidbody}},
        {ClassID::ConstantForce, {ClassID::Rigidbody}},
        {ClassID::AudioLowPassFilter, {ClassID::AudioBehaviour}},
        {ClassID::AudioSource, {ClassID::Transform}},
        {ClassID::GUILayer, {ClassID::Camera}},
        {ClassID::GUIText, {ClassID::Transform}},
        {ClassID::ClothRenderer, {ClassID::Transform, ClassID::InteractiveCloth}},
        {ClassID::SkinnedCloth, {ClassID::Transform, ClassID::SkinnedMeshRenderer}},
        {ClassID::Transform, {}},
        {ClassID::MonoBehaviour, {}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(Object::GetClassNameByID(c.classID));
        const RequiredComponentList& required = GetRequiredComponents(c.classID);
        EXPECT_EQ(c.required, std::vector<int>(required.begin(), required.end()));
    }
    // Permission to repeat is set per class and isn't shared along the hierarchy: HingeJoint may
    // repeat, while its base Joint and its sibling SpringJoint may not.
    for (int classID : {ClassID::HingeJoint, ClassID::FixedJoint, ClassID::CharacterJoint, ClassID::ConfigurableJoint,
                        ClassID::AudioSource, ClassID::Skybox, ClassID::MonoBehaviour, ClassID::NetworkView})
        EXPECT_TRUE(DoesComponentAllowMultiple(classID)) << classID;
    for (int classID : {ClassID::SpringJoint, ClassID::Joint, ClassID::BoxCollider, ClassID::AudioListener})
        EXPECT_FALSE(DoesComponentAllowMultiple(classID)) << classID;
}

// Requirements are added depth first, before the component that needs them. For HingeJoint the
// call first needs a Rigidbody, which first needs a Transform, giving Transform, Rigidbody,
// HingeJoint.
TEST_F(ComponentAddingTest, RequiredComponentsComeFirst)
{
    struct Case
    {
        int classID;
        std::vector<int> array;
    };
    // SkinnedCloth needs a Transform and a SkinnedMeshRenderer, and the latter needs a Transform
    // too. The one already present satisfies both, so it appears once.
    const Case kCases[] = {
        {ClassID::BoxCollider, {ClassID::Transform, ClassID::BoxCollider}},
        {ClassID::HingeJoint, {ClassID::Transform, ClassID::Rigidbody, ClassID::HingeJoint}},
        {ClassID::GUILayer, {ClassID::Transform, ClassID::Camera, ClassID::GUILayer}},
        {ClassID::SkinnedCloth, {ClassID::Transform, ClassID::SkinnedMeshRenderer, ClassID::SkinnedCloth}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(Object::GetClassNameByID(c.classID));
        GameObject& gameObject = NewEmptyGameObject("go");
        std::string error;
        Component* added = AddComponent(gameObject, c.classID, nullptr, &error);
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(&gameObject, added->GetGameObjectPtr());
        EXPECT_EQ(c.array, ComponentClassIDs(gameObject));
    }
}

// Checks the outcome of each request together with what it leaves on the object, since the order
// of the checks inside AddComponent shows in both.
TEST_F(ComponentAddingTest, RefusalsAndTheirMessages)
{
    // One request. When error and loggedError are both null, the add must succeed.
    struct Case
    {
        const char* name;
        // Classes added before the request; what they require comes with them, which is why
        // arrayAfter can hold more than these and classID.
        std::vector<int> present;
        int classID;
        // An empty string, unlike null, stands for a refusal that leaves the caller's text empty
        // because the message goes to the log.
        const char* error;         // written into the error text
        const char* loggedError;   // logged instead
        std::vector<int> arrayAfter;
    };
    // Two rows fix the order of the checks. Asking for the abstract Collider next to a
    // SphereCollider reports a duplicate, so that check runs before the one for abstract classes.
    // On an empty object the same request reports the abstract class but leaves a Transform, so
    // requirements are added first and are not taken back. AudioLowPassFilter needs the abstract
    // AudioBehaviour, which can't be created for the caller, so the message names the concrete
    // classes to choose from.
    const Case kCases[] = {
        {"not a component", {}, ClassID::Material,
         "Can't add component because 'Material' is not derived from Component.", nullptr, {}},
        {"second box collider", {ClassID::BoxCollider}, ClassID::BoxCollider,
         "Can't add component 'BoxCollider' to Crate because such a component is already added to the game object!",
         nullptr, {ClassID::Transform, ClassID::BoxCollider}},
        {"collider next to a collider", {ClassID::SphereCollider}, ClassID::Collider,
         "Can't add component 'Collider' to Crate because such a component is already added to the game object!",
         nullptr, {ClassID::Transform, ClassID::SphereCollider}},
        {"second spring joint", {ClassID::SpringJoint}, ClassID::SpringJoint,
         "Can't add component 'SpringJoint' to Crate because such a component is already added to the game object!",
         nullptr, {ClassID::Transform, ClassID::Rigidbody, ClassID::SpringJoint}},
        {"abstract", {}, ClassID::Collider,
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from "
         "'Collider' instead.",
         nullptr, {ClassID::Transform}},
        {"abstract requirement", {}, ClassID::AudioLowPassFilter, "",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game "
         "object 'Crate' first.",
         {}},
        {"requirement of a requirement", {}, ClassID::FlareLayer, nullptr, nullptr,
         {ClassID::Transform, ClassID::Camera, ClassID::FlareLayer}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = NewEmptyGameObject("Crate");
        for (int present : c.present)
            ASSERT_NE(nullptr, AddComponent(gameObject, present, nullptr, nullptr));
        std::string error;
        // Starts after the setup, so that the counts below cover the tested request alone.
        LogCapture log;
        Component* added = AddComponent(gameObject, c.classID, nullptr, &error);
        EXPECT_EQ(c.error == nullptr && c.loggedError == nullptr, added != nullptr);
        // A successful add must leave the text empty as well.
        EXPECT_EQ(c.error != nullptr ? c.error : "", error);
        if (c.loggedError != nullptr)
        {
            // Asserted first because the entry is read by index below.
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ(c.loggedError, log.Entries()[0].message);
            EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
        }
        else
        {
            EXPECT_EQ(0u, log.Count());
        }
        EXPECT_EQ(c.arrayAfter, ComponentClassIDs(gameObject));
    }
}

// Two hinge joints share one Rigidbody, since the second add finds its requirement met.
TEST_F(ComponentAddingTest, ClassesThatAllowMultipleAreAddedAgain)
{
    GameObject& gameObject = NewGameObject("Crate");
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID::HingeJoint, nullptr, nullptr));
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID::HingeJoint, nullptr, nullptr));
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID::BoxCollider, nullptr, nullptr));
    // Different collider classes can stand side by side. A present component blocks a request only
    // if it is of the requested class or derived from it, and a BoxCollider isn't a
    // SphereCollider.
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID::SphereCollider, nullptr, nullptr));
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID::SphereCollider, nullptr, nullptr));
    EXPECT_EQ((std::vector<int>{ClassID::Transform, ClassID::Rigidbody, ClassID::HingeJoint, ClassID::HingeJoint,
                                ClassID::BoxCollider, ClassID::SphereCollider}),
              ComponentClassIDs(gameObject));
}

// The refusal needs both the hide flags value 8 and the persistent flag.
TEST_F(ComponentAddingTest, GeneratedPrefabsCannotBeChanged)
{
    GameObject& gameObject = NewEmptyGameObject("Prefab");
    gameObject.SetHideFlags(8);
    gameObject.SetPersistentFlag(true);
    std::string error;
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID::Transform, nullptr, &error));
    EXPECT_EQ("Can't add component 'Transform' to Prefab because the game object is a generated prefab and can only be "
              "modified through an AssetPostprocessor.",
              error);
    // Either condition alone is not enough.
    gameObject.SetHideFlags(0);
    // The object is still persistent here; clearing the hide flags is enough to allow the add.
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID::Transform, nullptr, nullptr));
    gameObject.SetPersistentFlag(false);
}

// A name may carry the "OrrexEngine." prefix, which is dropped before the lookup: the last message
// says 'Material', not the full name. The same string serves for each call, so the comparisons
// also prove that a new message replaces the old one instead of being appended.
TEST_F(ComponentAddingTest, AddComponentByName)
{
    GameObject& gameObject = NewEmptyGameObject("Cam");
    std::string error;
    Component* camera = AddComponentByName(gameObject, "OrrexEngine.Camera", &error);
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(ClassID::Camera, camera->GetClassID());
    EXPECT_EQ(nullptr, AddComponentByName(gameObject, "Camera", &error));
    EXPECT_EQ("Can't add component 'Camera' to Cam because such a component is already added to the game object!", error);
    EXPECT_EQ(nullptr, AddComponentByName(gameObject, "NoSuchThing", &error));
    EXPECT_EQ("Can't add component because class 'NoSuchThing' doesn't exist!", error);
    EXPECT_EQ(nullptr, AddComponentByName(gameObject, "OrrexEngine.Material", &error));
    EXPECT_EQ("Can't add component because 'Material' is not derived from Component.", error);
}

// This function has no error parameter, so a bad name is reported in the log. It is then skipped
// and the names after it are still added, as MeshRenderer shows.
TEST_F(ComponentAddingTest, CreateGameObjectAddsTheNamedComponents)
{
    static const char* const kNames[] = {"MeshFilter", "BoxCollider", "Nonsense", "MeshRenderer", nullptr};
    LogCapture log;
    GameObject& gameObject = CreateGameObject("Cube", kNames);
    EXPECT_STREQ("Cube", gameObject.GetName());
    EXPECT_TRUE(gameObject.IsActive());
    EXPECT_TRUE(gameObject.IsInActiveList());
    EXPECT_LT(gameObject.GetInstanceID(), 0);
    // The Transform isn't among the names; it comes in as a requirement and therefore stands
    // first.
    EXPECT_EQ((std::vector<int>{ClassID::Transform, ClassID::MeshFilter, ClassID::BoxCollider, ClassID::MeshRenderer}),
              ComponentClassIDs(gameObject));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Can't add component because class 'Nonsense' doesn't exist!", log.Entries()[0].message);

    static const char* const kCollider[] = {"SphereCollider", nullptr};
    // The object is created inactive with hide flags 1, and the flags must also reach the
    // components made with it.
    GameObject& hidden = CreateGameObjectWithHideFlags("Hidden", false, 1, kCollider);
    EXPECT_FALSE(hidden.IsActive());
    EXPECT_FALSE(hidden.IsInActiveList());
    // The Transform and the SphereCollider; the count is asserted because index 1 is read below.
    ASSERT_EQ(2, hidden.GetComponentCount());
    EXPECT_EQ(1, hidden.GetHideFlags());
    EXPECT_EQ(1, hidden.GetComponentAtIndex(1)->GetHideFlags());
}

// ProduceComponent reports an abstract class with its own message, not the one AddComponent gives.
// After the two failures the count is still 1, so a failed call attaches nothing.
TEST_F(ComponentAddingTest, ProduceComponentChecksNothingButWhatCanBeMade)
{
    GameObject& active = NewEmptyGameObject("active");
    ASSERT_NE(nullptr, ProduceComponent(active, ClassID::Transform, nullptr, nullptr));
    EXPECT_EQ(&active, active.GetComponentAtIndex(0)->GetGameObjectPtr());
    std::string error;
    EXPECT_EQ(nullptr, ProduceComponent(active, ClassID::Collider, nullptr, &error));
    EXPECT_EQ("Can't add component because the component 'Collider' can't be produced.", error);
    EXPECT_EQ(nullptr, ProduceComponent(active, ClassID::Material, nullptr, &error));
    EXPECT_EQ(1, active.GetComponentCount());
}

// Fixture for script behaviours. The fake host is a member, so it is installed when a test's
// fixture is built and removed before the WorldTest base is destroyed.
class ScriptAddingTest : public WorldTest
{
protected:
    FakeComponentScripting scripting;

    // Makes a script asset that is named Mover whatever class it gets, so the expected messages
    // can use one name. A null klass stands for a script whose class couldn't be found in the
    // managed code.
    MonoScript* Script(int status, FakeComponentScripting::FakeClass* klass, bool editor = false, bool isInterface = false,
                       bool generic = false)
    {
        ScriptDescription description;
        description.status = status;
        description.isEditorScript = editor;
        description.isInterface = isInterface;
        description.isGeneric = generic;
        description.name = "Mover";
        description.fullClassName = "Game.Mover";
        return scripting.AddScript(description, klass);
    }
};

// Each row must be refused before anything is bound or attached. The scripts are created while the
// table is being built, so the fake host knows them all before the first add.
TEST_F(ScriptAddingTest, ScriptChecksAndTheirMessages)
{
    FakeComponentScripting::FakeClass& behaviourClass = scripting.AddEngineClass(ClassID::MonoBehaviour, "MonoBehaviour");
    FakeComponentScripting::FakeClass& mover = scripting.AddClass("Game", "Mover", &behaviourClass);
    struct Case
    {
        const char* name;
        MonoScript* script;
        const char* error;
    };
    // Some rows differ in one flag only. With the status kScriptNotCompiled an editor script gets
    // the editor message, which is therefore chosen before the compilation message. The interface
    // flag likewise splits one status into two messages. The last two rows have a usable status
    // and fail on later checks of the class itself.
    const Case kCases[] = {
        {"no script", nullptr, "Can't add script behaviour because the script couldn't be found."},
        {"file name", Script(kScriptFileNameMismatch, &mover),
         "Can't add script behaviour Mover. The scripts file name does not match the name of the class defined in the "
         "script!"},
        {"editor script", Script(kScriptNotCompiled, &mover, true),
         "Can't add script behaviour Mover because it is an editor script. To attach a script it needs to be outside "
         "the 'Editor' folder."},
        {"not compiled", Script(kScriptNotCompiled, &mover),
         "Script Mover has not finished compilation yet. Please wait until compilation of the script has finished and "
         "try again."},
        {"interface", Script(kScriptClassAbstractOrInterface, &mover, false, true),
         "Can't add script behaviour Mover. The script can't be an interface!"},
        {"abstract", Script(kScriptClassAbstractOrInterface, &mover),
         "Can't add script behaviour Mover. The script class can't be abstract!"},
        {"other status", Script(3, &mover), "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
        {"no class", Script(kScriptClassUsable, nullptr),
         "Can't add script behaviour 'Mover'. The script needs to derive from MonoBehaviour!"},
        {"generic", Script(kScriptClassUsable, &mover, false, false, true),
         "Can't add script behaviour 'Mover'. Generic MonoBehaviours are not supported."},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = NewGameObject("go");
        std::string error;
        EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID::MonoBehaviour, c.script, &error));
        EXPECT_EQ(c.error, error);
        // Just the Transform that NewGameObject supplies.
        EXPECT_EQ(1, gameObject.GetComponentCount());
    }
    // No refused script came as far as SetBehaviourScript.
    EXPECT_TRUE(scripting.boundScripts.empty());
}

// Mover requires Rigidbody, NoAsset and Helper in that order. Rigidbody is an engine class and
// brings a Transform, NoAsset has no script asset and is passed over without failing the add, and
// Helper becomes a script behaviour. Mover itself comes last, which makes four components.
TEST_F(ScriptAddingTest, ScriptRequirementsAreAddedInAttributeOrder)
{
    FakeComponentScripting::FakeClass& componentClass = scripting.AddEngineClass(ClassID::Component, "Component");
    FakeComponentScripting::FakeClass& behaviourClass =
        scripting.AddEngineClass(ClassID::MonoBehaviour, "MonoBehaviour", &componentClass);
    FakeComponentScripting::FakeClass& rigidbody = scripting.AddEngineClass(ClassID::Rigidbody, "Rigidbody", &componentClass);
    // Namespaces compare without regard to case.
    rigidbody.nameSpace = "orrexengine";
    scripting.AddEngineClass(ClassID::Transform, "Transform", &componentClass);
    FakeComponentScripting::FakeClass& helper = scripting.AddClass("Game", "Helper", &behaviourClass);
    FakeComponentScripting::FakeClass& unknownScript = scripting.AddClass("Game", "NoAsset", &behaviourClass);
    FakeComponentScripting::FakeClass& mover = scripting.AddClass("Game", "Mover", &behaviourClass);
    mover.requiredTypes = {&rigidbody, &unknownScript, &helper};

    // The status keeps its default value, and a script described this way is accepted.
    ScriptDescription helperDescription;
    helperDescription.name = "Helper";
    MonoScript* helperScript = scripting.AddScript(helperDescription, &helper);
    MonoScript* moverScript = Script(kScriptClassUsable, &mover);

    GameObject& gameObject = NewEmptyGameObject("go");
    std::string error;
    Component* added = AddComponent(gameObject, ClassID::MonoBehaviour, moverScript, &error);
    ASSERT_NE(nullptr, added) << error;
    EXPECT_EQ((std::vector<int>{ClassID::Transform, ClassID::Rigidbody, ClassID::MonoBehaviour, ClassID::MonoBehaviour}),
              ComponentClassIDs(gameObject));
    EXPECT_EQ((std::vector<MonoScript*>{helperScript, moverScript}), scripting.boundScripts);
    // The returned component is the requested one, not a behaviour added to meet a requirement.
    EXPECT_EQ(added, gameObject.GetComponentAtIndex(3));
    // A script behaviour is shown under its script's name, an engine component under its class
    // name.
    EXPECT_EQ("Mover (Script)", GetComponentTypeName(*added));
    EXPECT_EQ("Rigidbody", GetComponentTypeName(*gameObject.GetComponentAtIndex(1)));

    // Satisfied requirements are not added again; a script behaviour may repeat.
    LogCapture log;
    ASSERT_NE(nullptr, AddComponent(gameObject, ClassID::MonoBehaviour, moverScript, &error));
    // One more than before: Rigidbody and Helper are found on the object, so just the second Mover
    // is added.
    EXPECT_EQ(5, gameObject.GetComponentCount());
    EXPECT_EQ(0u, log.Count());

    // Mover reaches MonoBehaviour through its parent. Requiring Helper doesn't make it a Helper,
    // as the last check shows.
    EXPECT_TRUE(ComponentIsOfManagedClass(*added, FakeComponentScripting::AsMono(&behaviourClass)));
    EXPECT_TRUE(ComponentIsOfManagedClass(*gameObject.GetComponentAtIndex(1), FakeComponentScripting::AsMono(&componentClass)));
    EXPECT_FALSE(ComponentIsOfManagedClass(*added, FakeComponentScripting::AsMono(&helper)));
}

// "Mover" is no engine class, so the name is resolved through the scripting host, which matches it
// without the namespace "Game". Null is accepted for the error text.
TEST_F(ScriptAddingTest, AddComponentByNameFindsScripts)
{
    FakeComponentScripting::FakeClass& behaviourClass = scripting.AddEngineClass(ClassID::MonoBehaviour, "MonoBehaviour");
    FakeComponentScripting::FakeClass& mover = scripting.AddClass("Game", "Mover", &behaviourClass);
    MonoScript* moverScript = Script(kScriptClassUsable, &mover);
    GameObject& gameObject = NewGameObject("go");
    Component* added = AddComponentByName(gameObject, "Mover", nullptr);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(ClassID::MonoBehaviour, added->GetClassID());
    EXPECT_EQ(moverScript, scripting.GetBehaviourScript(*added));
}
} // namespace

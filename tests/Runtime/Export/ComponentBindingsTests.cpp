// OrrexEngine.Component's bindings: owner resolution, the tag look-up order
// and the component getters, on the running player.
#include "PlayerBindingTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <mono/metadata/tokentype.h>

#include <map>

namespace
{
using Orrex::Component;
using Orrex::GameObject;

class ComponentBindingsTest : public PlayerBindingTest
{
protected:
    // A failed add is reported with the engine's own error text.
    Component& AddOrFail(GameObject& gameObject, int classID)
    {
        std::string error;
        Component* component = AddComponent(gameObject, classID, nullptr, &error);
        EXPECT_NE(nullptr, component) << error;
        return *component;
    }
};

// Zero, false, null or a defined tag for each parameter of the call.
std::vector<void*> DefaultArguments(MonoMethod* method, MonoString* tag, MonoObject* type, std::vector<int>& zeros)
{
    // Walks the signature in order and adds one entry per parameter, in the form
    // mono_runtime_invoke wants: the object itself for reference types, an address for value
    // types.
    MonoMethodSignature* signature = mono_method_signature(method);
    std::vector<void*> arguments;
    void* iterator = nullptr;
    // Sized once before any address is taken, because the arguments point into this vector and
    // growing it would move them. The caller owns it and must keep it alive until the call is
    // over.
    zeros.assign(mono_signature_get_param_count(signature), 0);
    int index = 0;
    while (MonoType* parameter = mono_signature_get_params(signature, &iterator))
    {
        switch (mono_type_get_type(parameter))
        {
            case MONO_TYPE_STRING: arguments.push_back(tag); break;
            case MONO_TYPE_CLASS:
                // A parameter declared as plain System.Object gets null; any other class parameter
                // gets the type object.
                arguments.push_back(mono_class_from_mono_type(parameter) == mono_get_object_class() ? nullptr : type);
                break;
            case MONO_TYPE_OBJECT: arguments.push_back(nullptr); break;
            // The slot is a zeroed int, which reads as 0 or false for value types of up to four
            // bytes.
            default: arguments.push_back(&zeros[index]); break;
        }
        // Counts reference parameters too, so a slot's index is the parameter's position: for a
        // string followed by an int, the int uses zeros[1].
        ++index;
    }
    return arguments;
}

TEST_F(ComponentBindingsTest, AComponentWithoutGameObjectAnswersOnlyGameObjectAndActive)
{
    // Created straight from the class ID and not through AddComponent, which is why it belongs to
    // no game object.
    Component& orphan =
        *static_cast<Component*>(Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    MonoObject* wrapper = Wrapper(orphan);
    MonoClass* component = GetMonoManager().FindEngineClassByName("Component");
    MonoString* tag = String("Untagged");
    MonoObject* type = TypeObject("Transform");
    int checkedCalls = 0;
    void* iterator = nullptr;
    // Going through the class's methods by reflection brings a newly added internal call under
    // this test without naming it here.
    while (MonoMethod* method = mono_class_get_methods(component, &iterator))
    {
        uint32_t implementation = 0;
        // The implementation flags come back through the second parameter. They tell internal
        // calls from methods with a managed body, which are skipped.
        mono_method_get_flags(method, &implementation);
        if ((implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
            continue;
        const std::string name = mono_method_get_name(method);
        SCOPED_TRACE(name);
        std::vector<int> zeros;
        std::vector<void*> arguments = DefaultArguments(method, tag, type, zeros);
        CallOutcome outcome = CallMethod(method, wrapper, arguments);
        if (name == "get_gameObject")
        {
            // Asking for the owner is no error here: the answer is null, and nothing is raised.
            EXPECT_EQ("", outcome.raised);
            EXPECT_EQ(nullptr, outcome.result);
        }
        else if (name == "get_active")
        {
            EXPECT_EQ("", outcome.raised);
            EXPECT_FALSE(BoolResult(outcome));
        }
        else
        {
            EXPECT_EQ(kNotAttached, outcome.raised);
        }
        ++checkedCalls;
    }
    // Keeps the loop from passing without having checked anything. The number has to change
    // whenever an internal call is added to or removed from Component.
    EXPECT_EQ(28, checkedCalls) << "every internal call of Component";
    // No game object owns the orphan, so destroying one would not take it along; the test has to
    // do it.
    Object::DestroyLocked(&orphan);
}
TEST_F(ComponentBindingsTest, AnUndefinedTagRaisesBeforeAnythingElseIsLookedAt)
{
    GameObject& gameObject = NewGameObject("Tagged");
    gameObject.SetTag(kRespawnTag);
    MonoObject* destroyedGameObject = DestroyedGameObjectWrapper();
    GameObject& doomed = NewGameObject("Doomed");
    // Taken before the destruction, since a wrapper for the transform can only be asked for while
    // the transform exists.
    MonoObject* destroyedComponent = WrapperOfTransform(doomed);
    DestroyObjectImmediateChecked(&doomed, false);
    MonoString* undefined = String("Nope");
    const std::string raised = "OrrexException: Tag: Nope is not defined!";
    struct Case
    {
        const char* name;
        const char* className;
        const char* method;
        MonoObject* self;
    } cases[] = {
        {"CompareTag of a destroyed component", "Component", "CompareTag", destroyedComponent},
        {"CompareTag of a destroyed game object", "GameObject", "CompareTag", destroyedGameObject},
        {"set_tag of a component", "Component", "set_tag", WrapperOfTransform(gameObject)},
        {"set_tag of a game object", "GameObject", "set_tag", Wrapper(gameObject)},
        {"FindGameObjectWithTag", "GameObject", "FindGameObjectWithTag", nullptr},
        {"FindGameObjectsWithTag", "GameObject", "FindGameObjectsWithTag", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For the two destroyed receivers this pins the order of the checks: the complaint is
        // about the tag, although the object is missing as well.
        EXPECT_EQ(raised, CallEngine(c.className, c.method, c.self, {undefined}).raised);
        // Matters most for the two set_tag cases, which act on this very object: the refused tag
        // must leave the old one in place.
        EXPECT_EQ(uint32_t(kRespawnTag), gameObject.GetTag()) << "nothing changed";
    }
    // On a destroyed component a defined tag gets as far as the missing object.
    EXPECT_EQ(kMissingObject, CallEngine("Component", "CompareTag", destroyedComponent, {String("Respawn")}).raised);
    EXPECT_TRUE(BoolResult(CallEngine("Component", "CompareTag", WrapperOfTransform(gameObject), {String("Respawn")})));
    EXPECT_EQ("Respawn", StringResult(CallEngine("Component", "get_tag", WrapperOfTransform(gameObject))));
    // Set natively, past the check that set_tag makes, to reach a tag number that has no name.
    // Only reading it back through get_tag then raises.
    gameObject.SetTag(kFirstUserTag + 999);
    EXPECT_EQ("OrrexException: GameObject has undefined tag!", CallEngine("GameObject", "get_tag", Wrapper(gameObject)).raised);
}

TEST_F(ComponentBindingsTest, LightMatchesItsExactClassRendererAnySubclass)
{
    GameObject& gameObject = NewGameObject("Lit");
    MonoObject* self = Wrapper(gameObject);
    MonoObject* transform = WrapperOfTransform(gameObject);
    Component& spot = AddOrFail(gameObject, kTestSpotLightClassID);
    Component& meshRenderer = AddOrFail(gameObject, ClassID::MeshRenderer);
    for (const char* className : {"GameObject", "Component"})
    {
        SCOPED_TRACE(className);
        // The same getters exist on both classes; the component version is called on the transform
        // and must find its siblings through the shared game object.
        MonoObject* receiver = std::string(className) == "GameObject" ? self : transform;
        EXPECT_EQ(nullptr, CallEngine(className, "get_light", receiver).result) << "a subclass of Light is not a light";
        // Renderer is matched through its subclasses, so the MeshRenderer counts, whereas the spot
        // light above does not count as a Light.
        EXPECT_EQ(Wrapper(meshRenderer), CallEngine(className, "get_renderer", receiver).result);
        EXPECT_EQ(transform, CallEngine(className, "get_transform", receiver).result);
        EXPECT_EQ(nullptr, CallEngine(className, "get_camera", receiver).result);
    }
    EXPECT_EQ(Wrapper(gameObject), CallEngine("Component", "get_gameObject", Wrapper(spot)).result);

    GameObject& both = NewGameObject("Both");
    Component& light = AddOrFail(both, ClassID::Light);
    Component& secondSpot = AddOrFail(both, kTestSpotLightClassID);
    // With an exact Light beside the spot light, the getter returns the exact one.
    EXPECT_EQ(Wrapper(light), CallEngine("GameObject", "get_light", Wrapper(both)).result);
    // Asked through the spot light itself, the getter still returns its sibling and not the
    // receiver.
    EXPECT_EQ(Wrapper(light), CallEngine("Component", "get_light", Wrapper(secondSpot)).result);
}
} // namespace

// What component adding, finding and naming learn of real scripts through the
// scripting host's ComponentScripting.
#include "ScriptTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ComponentScripting.h"
#include "Runtime/GameCode/GameObjectLookups.h"
#include "Runtime/Mono/MonoManager.h"

using namespace ScriptTestContext;
using Orrex::GameObject;

namespace
{
class ComponentScriptingHostTest : public ScriptTest
{
};

TEST_F(ComponentScriptingHostTest, AddingRefusesEachUnusableScriptTypeWithItsMessage)
{
    // Both scripts come from the same helper, but only this one goes through PostLoad. Its class
    // is then known to be absent, which gives the message about the file name. The other names a
    // class the fixtures do have, yet without PostLoad it still counts as waiting for compilation.
    MonoScript& missing = NewUnresolvedScript("Missing", "ScriptFixtures", "NoSuchClass");
    missing.PostLoad(0);
    MonoScript& unresolved = NewUnresolvedScript("Unresolved", "ScriptFixtures", "StartVoid");
    struct Case
    {
        MonoScript* script;
        const char* error;
    };
    const Case cases[] = {
        {&missing, "Can't add script behaviour Missing. The scripts file name does not match the name of the class "
                   "defined in the script!"},
        {&unresolved, "Script Unresolved has not finished compilation yet. Please wait until compilation of the script "
                      "has finished and try again."},
        {&ScriptFor("IDamageable"), "Can't add script behaviour IDamageable. The script can't be an interface!"},
        {&ScriptFor("AbstractScript"), "Can't add script behaviour AbstractScript. The script class can't be abstract!"},
        {&ScriptFor("ScriptableFixture"),
         "Can't add script behaviour ScriptableFixture. The script needs to derive from MonoBehaviour!"},
        {&ScriptFor("PlainClass"), "Can't add script behaviour PlainClass. The script needs to derive from MonoBehaviour!"},
    };
    // Each case gets a new object and an empty error string, so a message or component left by one
    // case can't satisfy the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        GameObject& gameObject = NewGameObject("go");
        std::string error;
        EXPECT_EQ(AddComponent(gameObject, ClassID::MonoBehaviour, c.script, &error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ComponentScriptingHostTest, ScriptComponentsAreFoundAndNamedByTheirScriptClass)
{
    GameObject& gameObject = NewGameObject("go");
    MonoBehaviour& derived = AddScript(gameObject, "DerivedScript");
    EXPECT_EQ(GetScriptOfBehaviour(derived), &ScriptFor("DerivedScript"));
    EXPECT_EQ(GetComponentTypeName(derived), "DerivedScript (Script)");
    // A query for a base class finds the derived script, while the unrelated StartVoid on the next
    // line gives null although the ClassID is the same.
    EXPECT_EQ(QueryComponentImplementation(gameObject, ClassID::MonoBehaviour, &ScriptFor("BaseScript")), &derived);
    EXPECT_EQ(QueryComponentImplementation(gameObject, ClassID::MonoBehaviour, &ScriptFor("StartVoid")), nullptr);
    EXPECT_TRUE(ComponentIsOfManagedClass(derived, FixtureClass("BaseScript")));
    EXPECT_TRUE(ComponentIsOfManagedClass(*gameObject.GetComponentAtIndex(0), GetMonoManager().GetCommonClasses().component));
    // The string form uses the class name with its namespace, whereas the type name checked above
    // is the bare class followed by (Script).
    EXPECT_EQ(ObjectToString(&derived), "go (ScriptFixtures.DerivedScript)");
    // By class name.
    std::string error;
    Orrex::Component* byName = AddComponentByName(gameObject, "StartVoid", &error);
    // This has to be an ASSERT because the next line dereferences byName. On failure the text in
    // error tells why nothing was added.
    ASSERT_NE(byName, nullptr) << error;
    EXPECT_EQ(GetScriptOfBehaviour(*byName), &ScriptFor("StartVoid"));
}
} // namespace

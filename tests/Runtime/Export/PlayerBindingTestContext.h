#pragma once
// The bindings on the engine as the player brings it up: the sample bundle
// started once per executable (PlayerBundleHost.h) with a test class
// TestSpotLight (class 110) deriving from Light registered beside the
// engine's, and calls into the engine's managed classes through the runtime,
// as a script makes them. Each test ends with every game object it made
// destroyed.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

const int kTestSpotLightClassID = 110;

// What a call gave: its result, and the exception it raised as
// "<class>: <message>" ("" when none).
struct CallOutcome
{
    MonoObject* result = nullptr;
    std::string raised;
};

// The members of OrrexEngine.<className>, found by name and parameter count;
// self is null for static members. Arguments are as for the runtime's
// invoke: value types and strings by address and pointer.
CallOutcome CallEngine(const char* className, const char* method, MonoObject* self,
                       std::vector<void*> arguments = {});
CallOutcome CallMethod(MonoMethod* method, MonoObject* self, std::vector<void*> arguments);
std::string StringResult(const CallOutcome& outcome);
bool BoolResult(const CallOutcome& outcome);

// The raise texts scripts see.
const char* const kMissingObject = "NullReferenceException: ";
const char* const kNotAttached = "OrrexException: The component is not attached to any game object!";

class PlayerBindingTest : public testing::Test
{
protected:
    void TearDown() override;

    // An active game object with a Transform, and its wrapper.
    Orrex::GameObject& NewGameObject(const char* name);
    MonoObject* Wrapper(Object& object);
    MonoObject* WrapperOfTransform(Orrex::GameObject& gameObject);
    // A wrapper whose object has just been destroyed.
    MonoObject* DestroyedGameObjectWrapper();
    MonoString* String(const char* text);
    // The System.Type of OrrexEngine.<className>.
    MonoObject* TypeObject(const char* className);
};

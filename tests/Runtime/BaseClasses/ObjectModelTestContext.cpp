/*
 * Starts the engine once for the whole test executable and supplies the recording callbacks that
 * its tests look at. The callbacks are handed to start-up so that they are in place when the
 * handler tables are built; lines logged during that step are kept for later tests. After that,
 * each message that reaches a test callback is appended to one shared list, together with the name
 * of the class that registered the callback.
 */
#include "ObjectModelTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Support/EngineStartup.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace ObjectModelTestContext
{
std::vector<DeliveredMessage>& Deliveries()
{
    // Created on first use, so it does not depend on the order in which source files initialise
    // their globals.
    static std::vector<DeliveredMessage> deliveries;
    return deliveries;
}

static std::vector<std::string> g_BuildMessages;

const std::vector<std::string>& BuildMessages()
{
    return g_BuildMessages;
}

bool& ScriptProbeAnswer()
{
    static bool answer = true;
    return answer;
}

Object* Create(int classID)
{
    return Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
}
} // namespace ObjectModelTestContext

namespace
{
using ObjectModelTestContext::Deliveries;

// A callback is a plain function pointer with no user data, so each tag produces a separate
// function that knows which registration it stands for.
template<int Tag>
struct Recorder
{
    static const char* name;
    static void Callback(Object* receiver, int messageID, const MessagePayload& payload)
    {
        Deliveries().push_back(DeliveredMessage{name, receiver, messageID, payload});
    }
};
template<>
const char* Recorder<0>::name = "Collider";
template<>
const char* Recorder<1>::name = "BoxCollider";
template<>
const char* Recorder<2>::name = "MeshCollider";
template<>
const char* Recorder<3>::name = "MeshRenderer";
template<>
const char* Recorder<4>::name = "Camera";
template<>
const char* Recorder<5>::name = "MonoBehaviour";

bool ScriptProbe(Object*, int, const MessagePayload&)
{
    return ObjectModelTestContext::ScriptProbeAnswer();
}

void RegisterTestMessageCallbacks()
{
    RegisterMessageCallback(ClassID::Collider, kOnLayersChanged, &Recorder<0>::Callback);
    RegisterMessageCallback(ClassID::Collider, kForceRecreateCollider, &Recorder<0>::Callback);
    // Overrides Collider's callback for this one message; OnLayersChanged still comes from
    // Collider.
    RegisterMessageCallback(ClassID::BoxCollider, kForceRecreateCollider, &Recorder<1>::Callback);
    RegisterMessageCallback(ClassID::MeshCollider, kOnDidModifyMeshDelete, &Recorder<2>::Callback);
    RegisterMessageCallback(ClassID::MeshRenderer, kOnTransformChanged, &Recorder<3>::Callback, kMessageParameterInt);
    // Declared with float on purpose: this causes the single line that start-up is expected to
    // log.
    RegisterMessageCallback(ClassID::Camera, kOnTransformChanged, &Recorder<4>::Callback, kMessageParameterFloat);
    RegisterAllMessagesHandler(ClassID::MonoBehaviour, &Recorder<5>::Callback, &ScriptProbe);
}

class ObjectModelEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        {
            // Only building the handler tables logs: the mismatched callbacks.
            LogCapture capture;
            EngineStartupOptions options;
            // Passed in instead of being called here, because it has to run after the classes are
            // registered and before the tables are built.
            options.registerMessageCallbacks = &RegisterTestMessageCallbacks;
            StartEngineForTests(options);
            ObjectModelTestContext::g_BuildMessages = capture.Messages();
        }
        // Needs the classes registered above, and runs after the capture has ended so that its log
        // lines are not counted as build messages.
        SetManagerInTable(kNotificationManagerIndex, ObjectModelTestContext::Create(ClassID::NotificationManager));
    }
};

// The variable exists to make the registration run before main. GoogleTest takes ownership of the
// environment and deletes it.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);
} // namespace

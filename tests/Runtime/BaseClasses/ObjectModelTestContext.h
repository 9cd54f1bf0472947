#pragma once
// The object model as the engine brings it up: every class registered and
// finalised, messages numbered, manager class IDs resolved, the message
// handler built over the test callbacks below, and a NotificationManager in
// its slot. Installed once per test executable as a GoogleTest environment.
//
// Test message callbacks (standing in for the real classes' registrations):
//   Collider (56):        "OnLayersChanged", "ForceRecreateCollider"
//   BoxCollider (65):     "ForceRecreateCollider" (overrides Collider's)
//   MeshCollider (64):    "OnDidModifyMeshDelete"
//   MeshRenderer (23):    "OnTransformChanged" declared with the int parameter
//   Camera (20):          "OnTransformChanged" declared with a float parameter (a mismatch)
//   MonoBehaviour (114):  generic handler; its probe answers ScriptProbeAnswer()

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"

#include <string>
#include <vector>

struct DeliveredMessage
{
    std::string handler; // which test callback ran
    Object* receiver;
    int messageID;
    MessagePayload payload;
};

namespace ObjectModelTestContext
{
// Every message delivered to a test callback, in order.
std::vector<DeliveredMessage>& Deliveries();
// Log lines written while the handler was built.
const std::vector<std::string>& BuildMessages();
bool& ScriptProbeAnswer();

// CreateByClassID with the engine's usual label and mode.
Object* Create(int classID);
} // namespace ObjectModelTestContext

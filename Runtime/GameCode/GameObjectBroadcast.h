#pragma once
// Application-level messages to every active game object ("OnApplicationQuit",
// "OnApplicationPause", "OnLevelWasLoaded", network events). Main thread only.

#include "Runtime/BaseClasses/MessageIdentifier.h"

// In ascending instance-ID order over the game objects active when it starts;
// one destroyed or deactivated by an earlier receiver is skipped, one
// activated meanwhile is not served.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, const MessagePayload& payload);

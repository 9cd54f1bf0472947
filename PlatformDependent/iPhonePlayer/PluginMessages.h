#pragma once
// Messages native plug-ins send to scripts: a game object's name, a method
// and an argument, queued from any thread and delivered once per frame by
// the player loop (FrameSubsystems::processPluginMessages) to every script
// of that game object that has the method.

#include "Runtime/Mono/MonoTypes.h"

#include <string>
#include <vector>

struct PluginArgument
{
    enum Kind
    {
        kNone = 1,
        kInteger = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };
    int kind = kNone;
    int integer = 0;
    float real = 0.0f;
    // kString: absent text reads as the empty string.
    bool hasText = false;
    std::string text;
    std::vector<PluginArgument> array;

    // kind 4 with integer -1 and float -1.0; a null text is absent.
    static PluginArgument FromText(const char* text);
};

struct PluginMessage
{
    std::string objectName;
    std::string methodName;
    PluginArgument argument;
};

// Any thread; the message, copied, waits for the next delivery. A thread
// queueing during a delivery waits for it to end, unless it is the
// delivering thread, whose message is delivered in the same pass.
void QueuePluginMessage(const PluginMessage& message);
// Main thread, once per frame: each message in arrival order, to the game
// object found by name or path, through SendMessageToScripts; "SendMessage:
// object %s not found!" or "... does not have receiver for function %s!"
// printed for the ones nobody takes. The queue is then empty.
void ProcessPluginMessages();
// Messages waiting (tests).
int GetQueuedPluginMessageCount();

// Creates the queue before any other thread can reach it (start-up).
void InitializePluginMessages();

// The managed value of an argument: a boxed Int32 or Single, a string, an
// object array of converted elements; null for kind 1, unknown kinds and
// values nested more than 10 levels deep.
MonoObject* ToManagedArgument(const PluginArgument& argument);

// The C entry native plug-ins call; a null object name or text is absent
// (the empty name, the empty string). Scripts import it from "__Internal".
extern "C" void QueuePluginMessage(const char* objectName, const char* methodName, const char* text);

// Registers QueuePluginMessage by name with the runtime's static-symbol
// table (Runtime/Mono/StaticSymbols.h), for scripts' imports: every host
// that plays a bundle, at start-up.
void RegisterPluginMessageEntryPoints();

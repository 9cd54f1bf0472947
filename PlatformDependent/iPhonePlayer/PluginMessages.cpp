#include "PlatformDependent/iPhonePlayer/PluginMessages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/StaticSymbols.h"
#include "Runtime/Scripting/ScriptingUtilities.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
const int kMaxArgumentDepth = 10;

struct PluginQueue
{
    // Recursive: a script method that makes a plug-in queue a message during
    // delivery gets it delivered in the same pass.
    Mutex mutex;
    std::vector<PluginMessage> messages;
};

// Made on first use; the first use's initialisation is thread-safe.
PluginQueue& GetQueue()
{
    static PluginQueue queue;
    return queue;
}

MonoObject* ToManagedArgument(const PluginArgument& argument, int depth)
{
    if (depth > kMaxArgumentDepth)
        return nullptr;
    if (mono_domain_get() == nullptr)
        return nullptr;
    switch (argument.kind)
    {
    case PluginArgument::kInteger:
    {
        int32_t value = argument.integer;
        return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
    }
    case PluginArgument::kFloat:
    {
        float value = argument.real;
        return mono_value_box(mono_domain_get(), mono_get_single_class(), &value);
    }
    case PluginArgument::kString:
        return reinterpret_cast<MonoObject*>(NewManagedString(argument.hasText ? argument.text.c_str() : ""));
    case PluginArgument::kArray:
    {
        // System.Object[]: the elements are boxed numbers, strings and arrays.
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_object_class(), argument.array.size());
        for (size_t i = 0; i < argument.array.size(); ++i)
            mono_array_setref(array, i, ToManagedArgument(argument.array[i], depth + 1));
        return reinterpret_cast<MonoObject*>(array);
    }
    default:
        return nullptr;
    }
}
} // namespace

PluginArgument PluginArgument::FromText(const char* text)
{
    PluginArgument argument;
    argument.kind = kString;
    argument.integer = -1;
    argument.real = -1.0f;
    argument.hasText = text != nullptr;
    if (text != nullptr)
        argument.text = text;
    return argument;
}

MonoObject* ToManagedArgument(const PluginArgument& argument)
{
    return ToManagedArgument(argument, 1);
}

void QueuePluginMessage(const PluginMessage& message)
{
    PluginQueue& queue = GetQueue();
    MutexAutoLock lock(queue.mutex);
    queue.messages.push_back(message);
}

void ProcessPluginMessages()
{
    PluginQueue& queue = GetQueue();
    MutexAutoLock lock(queue.mutex);
    // Delivered in place from a batch taken out of the queue, which no
    // receiver can reach: a receiver that queues adds to the queue, and its
    // messages form the next batch of this pass, after the ones before them.
    std::vector<PluginMessage> batch;
    while (!queue.messages.empty())
    {
        batch.swap(queue.messages);
        for (const PluginMessage& message : batch)
        {
            Transform* transform = FindGameObjectByPath(message.objectName.c_str());
            if (transform == nullptr)
            {
                ConsolePrintf("SendMessage: object %s not found!\n", message.objectName.c_str());
                continue;
            }
            MonoObject* argument = ToManagedArgument(message.argument);
            if (!SendMessageToScripts(*transform->GetGameObjectPtr(), message.methodName.c_str(), argument))
                ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n",
                              message.objectName.c_str(), message.methodName.c_str());
        }
        batch.clear();
    }
    // The queue keeps the larger storage for the next frame's messages.
    if (batch.capacity() > queue.messages.capacity())
        batch.swap(queue.messages);
}

int GetQueuedPluginMessageCount()
{
    PluginQueue& queue = GetQueue();
    MutexAutoLock lock(queue.mutex);
    return int(queue.messages.size());
}

void InitializePluginMessages()
{
    GetQueue();
}

extern "C" void QueuePluginMessage(const char* objectName, const char* methodName, const char* text)
{
    PluginMessage message;
    message.objectName = objectName != nullptr ? objectName : "";
    message.methodName = methodName != nullptr ? methodName : "";
    message.argument = PluginArgument::FromText(text);
    QueuePluginMessage(message);
}

void RegisterPluginMessageEntryPoints()
{
    void (*queue)(const char*, const char*, const char*) = &QueuePluginMessage;
    const StaticSymbol entries[] = {{"QueuePluginMessage", reinterpret_cast<void*>(queue)}};
    RegisterStaticSymbols(entries, 1);
}

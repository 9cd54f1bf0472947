#pragma once
// A named message that components receive from their game object (transform
// changed, collisions, becoming visible, ...) and the payload handed with it.
// Constructing an identifier appends it to a process-wide list; the IDs are
// assigned once at engine initialisation (AssignMessageIDs) in byte-wise name
// order. Notification messages (option kUseNotificationManager) get their IDs
// from the NotificationManager instead.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ClassIDs.h"

#include <cstdint>
#include <cstring>

// Payload kinds that are plain values rather than objects of a class.
enum MessageParameterKind
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    // The controller-hit record, already a managed object.
    kMessageParameterControllerHit = 100003,
    // The collision record; the scripting host makes a managed object of it.
    kMessageParameterCollision = 100004,
};

struct MessagePayload
{
    // 0, a class ID (the data is the object) or a MessageParameterKind.
    int parameterClassID;
    // The object or record pointer, or the value's bits.
    uintptr_t data;

    static MessagePayload None() { return MessagePayload{kMessageParameterNone, 0}; }
    static MessagePayload Int(int value) { return MessagePayload{kMessageParameterInt, uintptr_t(uint32_t(value))}; }
    static MessagePayload Bool(bool value) { return MessagePayload{kMessageParameterBool, uintptr_t(value ? 1 : 0)}; }
    static MessagePayload Float(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return MessagePayload{kMessageParameterFloat, uintptr_t(bits)};
    }
    static MessagePayload Pointer(int parameterClassID, const void* pointer)
    {
        return MessagePayload{parameterClassID, reinterpret_cast<uintptr_t>(pointer)};
    }

    int GetInt() const { return int(uint32_t(data)); }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        const uint32_t bits = uint32_t(data);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    template<class T>
    T* GetPointer() const
    {
        return reinterpret_cast<T*>(data);
    }
};

class MessageIdentifier
{
public:
    enum Options
    {
        // Script behaviours receive it through their generic handler.
        kSendToScripts = 1,
        // Delivered by the NotificationManager to observers of one object.
        kUseNotificationManager = 2,
        // Disabled script behaviours do not receive it.
        kDontSendToDisabled = 4,
    };

    // Appends the identifier to the list of all identifiers; the strings must be static.
    MessageIdentifier(const char* name, int options, int parameterClassID = kMessageParameterNone,
                      const char* scriptParameterName = nullptr);
    // Copies stay out of the list (the message handler keeps copies).
    MessageIdentifier(const MessageIdentifier&) = default;
    MessageIdentifier& operator=(const MessageIdentifier&) = default;

    // Is also the script method's name for script messages.
    const char* messageName;
    // Managed type a script method may declare for the parameter, or null.
    const char* scriptParameterName;
    // -1 until assigned.
    int messageID;
    int parameterClassID;
    int options;

    struct NameLess
    {
        bool operator()(const MessageIdentifier* a, const MessageIdentifier* b) const
        {
            return std::strcmp(a->messageName, b->messageName) < 0;
        }
    };
    typedef set_labeled<MessageIdentifier*, kMemSTL, NameLess> SortedMessages;

    // The listed identifiers whose notification option equals the flag, one per
    // name in byte-wise name order; a later identifier of the same name that
    // differs from the first logs the conflict and is left out.
    static SortedMessages GetSortedMessages(bool notificationMessages);

    typedef vector_labeled<MessageIdentifier*> List;
    // Every identifier constructed so far, in construction order.
    static const List& GetRegisteredMessages();
};

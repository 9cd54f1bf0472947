#pragma once
// Delivery of messages to objects by class. Each class has a table of
// callbacks indexed by message ID (inherited from its ancestors, nearest
// first), and script behaviours one generic callback with a probe. A bit table
// of class x message answers in one test whether objects of a class receive a
// message at all.
//
// Start-up order: AssignMessageIDs (engine initialisation), class
// post-initialisation callbacks register with RegisterMessageCallback and
// RegisterAllMessagesHandler, then BuildMessageHandler. From then on the
// handler is read-only but for SetMessageEnabled. Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/BitVector.h"

#include <string>

class Object;

typedef void (*MessageCallback)(Object* receiver, int messageID, const MessagePayload& payload);
// Whether this particular object handles the message (script behaviours).
typedef bool (*MessageProbe)(Object* receiver, int messageID, const MessagePayload& payload);

class ClassMessageTable
{
public:
    // Grows the table to the message ID when needed. The declared parameter
    // class is checked against the message's when the handler is built.
    void SetCallback(int messageID, MessageCallback callback, int parameterClassID);
    void SetGenericCallback(MessageCallback callback, MessageProbe probe);
    // Empty entries take the base's callback and declared parameter class; no
    // generic callback takes the base's with its probe.
    void Inherit(const ClassMessageTable& base);

    MessageCallback GetCallback(int messageID) const;
    int GetDeclaredParameterClass(int messageID) const;
    MessageCallback GetGenericCallback() const { return m_GenericCallback; }

    // A callback for the ID, or a generic callback and a script message.
    bool CanReceive(int messageID, const MessageIdentifier& message) const;
    // A callback for the ID; else, for a script message, the probe's answer.
    bool WillHandle(Object* receiver, int messageID, const MessageIdentifier& message) const;

private:
    vector_labeled<MessageCallback> m_Callbacks;
    vector_labeled<int> m_ParameterClasses;
    MessageCallback m_GenericCallback = nullptr;
    MessageProbe m_Probe = nullptr;
};

class MessageHandler
{
public:
    typedef vector_labeled<ClassMessageTable> ClassTables;

    // The numbered messages, the i-th taking ID i (AssignMessageIDs).
    void SetMessages(const MessageIdentifier::SortedMessages& sorted);
    // Copies the tables and builds the support bits; logs and clears the bit of
    // every callback declared with a parameter class unlike its message's.
    void Initialize(const ClassTables& tables);

    bool HasMessageCallback(int classID, int messageID) const
    {
        if (unsigned(classID) >= m_ClassCount || unsigned(messageID) >= m_MessageCount)
            return false;
        return m_SupportedMessages.test(unsigned(messageID) * m_ClassCount + unsigned(classID));
    }
    // Lets the message reach objects of the class again, or stops it; only a
    // class that has a callback for it can be enabled.
    void SetMessageEnabled(int classID, int messageID, bool enabled);

    // The class's callback for the ID, else its generic callback. Callers test
    // HasMessageCallback first.
    void HandleMessage(int classID, Object* receiver, int messageID, const MessagePayload& payload) const;
    bool WillHandleMessage(int classID, Object* receiver, int messageID) const;

    int GetMessageCount() const { return int(m_MessageCount); }
    int GetClassCount() const { return int(m_ClassCount); }
    const MessageIdentifier& GetMessageIdentifier(int messageID) const { return m_Messages[messageID]; }
    // -1 for a name that is not a numbered message.
    int MessageNameToID(const char* name) const;

private:
    BitVector m_SupportedMessages;
    ClassTables m_Classes;
    unsigned m_ClassCount = 0;
    unsigned m_MessageCount = 0;
    vector_labeled<MessageIdentifier> m_Messages;
    map_labeled<std::string, int> m_NameToID;
};

MessageHandler& GetMessageHandler();

// Numbers the non-notification messages 0.. in byte-wise name order and
// stores each ID in every identifier of that name.
void AssignMessageIDs();
void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback callback,
                             int parameterClassID = kMessageParameterNone);
void RegisterAllMessagesHandler(int classID, MessageCallback callback, MessageProbe probe);
// Inherits the registered tables down the class hierarchy and initialises the handler.
void BuildMessageHandler();

// Delivers the message to the object when its class receives it.
void SendMessageToObject(Object* object, const MessageIdentifier& message, const MessagePayload& payload);

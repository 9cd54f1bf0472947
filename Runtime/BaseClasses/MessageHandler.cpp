/*
 * Collects message callbacks per class during start-up and turns them into the tables and bits
 * that sending uses. Registrations gather in a static set of tables, indexed by class ID and then
 * by message ID, so messages must be numbered first. BuildMessageHandler completes each class from
 * its ancestors, hands the handler a copy and empties the static set. After that a send tests one
 * bit and calls the callback found in the class's table.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
MessageHandler::ClassTables& RegistrationTables()
{
    static MessageHandler::ClassTables tables;
    return tables;
}

// The largest class ID derived from Component, computed once the registry is final.
int LargestComponentClassID()
{
    // Computed at the first registration and kept, so the class registry must be complete by then.
    // With no components the result is 0, which also counts as computed.
    static int largest = -1;
    if (largest < 0)
    {
        vector_labeled<int> components;
        Object::FindAllDerivedClasses(ClassID::Component, components, false);
        // Taking the last element relies on the list being in ascending class ID order.
        largest = components.empty() ? 0 : components.back();
    }
    return largest;
}

ClassMessageTable& RegistrationTableFor(int classID)
{
    MessageHandler::ClassTables& tables = RegistrationTables();
    // Sized for every component class at once, so that registering components one after another
    // does not regrow the tables each time. If the largest component ID is 200, registering class
    // 114 makes 201 tables. The returned reference holds only until the next resize.
    size_t wanted = size_t(LargestComponentClassID()) + 1;
    if (wanted < size_t(classID) + 1)
        wanted = size_t(classID) + 1;
    if (tables.size() < wanted)
        tables.resize(wanted);
    return tables[classID];
}
} // namespace

void ClassMessageTable::SetCallback(int messageID, MessageCallback callback, int parameterClassID)
{
    if (size_t(messageID) >= m_Callbacks.size())
    {
        // Both arrays grow together, so an index valid in one is valid in the other.
        m_Callbacks.resize(size_t(messageID) + 1, nullptr);
        m_ParameterClasses.resize(size_t(messageID) + 1, 0);
    }
    m_Callbacks[messageID] = callback;
    m_ParameterClasses[messageID] = parameterClassID;
}

void ClassMessageTable::SetGenericCallback(MessageCallback callback, MessageProbe probe)
{
    m_GenericCallback = callback;
    m_Probe = probe;
}

void ClassMessageTable::Inherit(const ClassMessageTable& base)
{
    if (m_Callbacks.size() < base.m_Callbacks.size())
    {
        m_Callbacks.resize(base.m_Callbacks.size(), nullptr);
        m_ParameterClasses.resize(base.m_Callbacks.size(), 0);
    }
    for (size_t i = 0; i < base.m_Callbacks.size(); ++i)
    {
        // Only gaps are filled, so a class's own callback wins, and so does a nearer ancestor's if
        // the caller goes from the nearest base outwards. The parameter class travels with its
        // callback.
        if (m_Callbacks[i] == nullptr)
        {
            m_Callbacks[i] = base.m_Callbacks[i];
            m_ParameterClasses[i] = base.m_ParameterClasses[i];
        }
    }
    // Callback and probe are taken as a pair, so a class's own generic callback is never joined to
    // a base's probe.
    if (m_GenericCallback == nullptr)
    {
        m_GenericCallback = base.m_GenericCallback;
        m_Probe = base.m_Probe;
    }
}

MessageCallback ClassMessageTable::GetCallback(int messageID) const
{
    // The cast makes a negative ID huge, so one comparison covers both ends of the range.
    return size_t(messageID) < m_Callbacks.size() ? m_Callbacks[messageID] : nullptr;
}

int ClassMessageTable::GetDeclaredParameterClass(int messageID) const
{
    return size_t(messageID) < m_ParameterClasses.size() ? m_ParameterClasses[messageID] : 0;
}

bool ClassMessageTable::CanReceive(int messageID, const MessageIdentifier& message) const
{
    if (GetCallback(messageID) != nullptr)
        return true;
    // Answers for the class as a whole; WillHandle asks the probe about the single object.
    return m_GenericCallback != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0;
}

bool ClassMessageTable::WillHandle(Object* receiver, int messageID, const MessageIdentifier& message) const
{
    if (GetCallback(messageID) != nullptr)
        return true;
    // The probe gets an empty payload because nothing is being sent yet. Without a probe the
    // answer is false.
    if (m_GenericCallback != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0)
        return m_Probe != nullptr && m_Probe(receiver, messageID, MessagePayload::None());
    return false;
}

void MessageHandler::SetMessages(const MessageIdentifier::SortedMessages& sorted)
{
    m_Messages.clear();
    m_NameToID.clear();
    for (const MessageIdentifier* message : sorted)
    {
        // The ID is the position in the sorted list, which lets m_Messages be indexed by it
        // directly. Only the handler's copies are numbered here; AssignMessageIDs passes the IDs
        // on to the registered identifiers.
        const int id = int(m_Messages.size());
        m_Messages.push_back(*message);
        m_Messages.back().messageID = id;
        m_NameToID[message->messageName] = id;
    }
    m_MessageCount = unsigned(m_Messages.size());
}

void MessageHandler::Initialize(const ClassTables& tables)
{
    m_Classes = tables;
    m_MessageCount = unsigned(m_Messages.size());
    m_ClassCount = unsigned(m_Classes.size());
    // Emptied first so that a repeated build starts with all bits false.
    m_SupportedMessages.resize(0);
    m_SupportedMessages.resize(m_ClassCount * m_MessageCount, false);
    for (unsigned c = 0; c < m_ClassCount; ++c)
    {
        const ClassMessageTable& table = m_Classes[c];
        for (unsigned j = 0; j < m_MessageCount; ++j)
        {
            const MessageIdentifier& message = m_Messages[j];
            if (!table.CanReceive(int(j), message))
                continue;
            const int declared = table.GetDeclaredParameterClass(int(j));
            // A declared class of 0 is not compared. That is also what a class reached only
            // through its generic callback reports.
            if (declared != 0 && declared != message.parameterClassID)
            {
                char text[512];
                std::snprintf(text, sizeof(text),
                              "The message: %s in the class with classID: %d uses a parameter type that is different "
                              "from the message's parameter type: %d != %d.",
                              message.messageName, int(c), declared, message.parameterClassID);
                ErrorString(text);
                continue;
            }
            // Bits lie message by message, one run of m_ClassCount each: with 300 classes, message
            // 2 for class 5 is bit 605. HasMessageCallback and SetMessageEnabled must use the same
            // formula.
            m_SupportedMessages.set(j * m_ClassCount + c);
        }
    }
}

void MessageHandler::SetMessageEnabled(int classID, int messageID, bool enabled)
{
    if (unsigned(classID) >= m_ClassCount || unsigned(messageID) >= m_MessageCount)
        return;
    const bool receives = m_Classes[classID].CanReceive(messageID, m_Messages[messageID]);
    // A class without a callback keeps its bit clear even when enabled, because HandleMessage
    // would have nothing to call.
    m_SupportedMessages.set(unsigned(messageID) * m_ClassCount + unsigned(classID), enabled && receives);
}

void MessageHandler::HandleMessage(int classID, Object* receiver, int messageID, const MessagePayload& payload) const
{
    const ClassMessageTable& table = m_Classes[classID];
    MessageCallback callback = table.GetCallback(messageID);
    // A set bit means the class has a callback for this ID or a generic one, so after the caller's
    // HasMessageCallback test this fallback is not null.
    if (callback == nullptr)
        callback = table.GetGenericCallback();
    callback(receiver, messageID, payload);
}

bool MessageHandler::WillHandleMessage(int classID, Object* receiver, int messageID) const
{
    if (unsigned(classID) >= m_ClassCount || unsigned(messageID) >= m_MessageCount)
        return false;
    return m_Classes[classID].WillHandle(receiver, messageID, m_Messages[messageID]);
}

int MessageHandler::MessageNameToID(const char* name) const
{
    auto found = m_NameToID.find(name);
    return found != m_NameToID.end() ? found->second : -1;
}

MessageHandler& GetMessageHandler()
{
    static MessageHandler handler;
    return handler;
}

void AssignMessageIDs()
{
    MessageHandler& handler = GetMessageHandler();
    handler.SetMessages(MessageIdentifier::GetSortedMessages(false));
    // Walks every registered identifier, so several that share a name all receive the same ID.
    for (MessageIdentifier* message : MessageIdentifier::GetRegisteredMessages())
    {
        if ((message->options & MessageIdentifier::kUseNotificationManager) != 0)
            continue;
        message->messageID = handler.MessageNameToID(message->messageName);
    }
}

void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback callback, int parameterClassID)
{
    // An unnumbered message has no slot in the table, so its registration is dropped.
    if (message.messageID < 0)
        return;
    RegistrationTableFor(classID).SetCallback(message.messageID, callback, parameterClassID);
}

void RegisterAllMessagesHandler(int classID, MessageCallback callback, MessageProbe probe)
{
    RegistrationTableFor(classID).SetGenericCallback(callback, probe);
}

void BuildMessageHandler()
{
    MessageHandler::ClassTables& tables = RegistrationTables();
    vector_labeled<int> concrete;
    Object::FindAllDerivedClasses(ClassID::Object, concrete, true);
    const size_t classCount = concrete.empty() ? 0 : size_t(concrete.back()) + 1;
    // Only grows, giving classes that registered nothing themselves an entry to inherit into.
    if (tables.size() < classCount)
        tables.resize(classCount);

    for (size_t i = 0; i < tables.size(); ++i)
    {
        const ClassTypeRecord* record = Object::GetClassTypeRecord(int(i));
        if (record == nullptr)
            continue;
        // Goes from the nearest base upwards, as Inherit needs, and stops before Object. Class ID
        // order doesn't matter: a base that has already inherited holds the same callbacks the
        // rest of this walk would supply.
        for (const ClassTypeRecord* base = record->base; base != nullptr && base->classID != ClassID::Object;
             base = base->base)
        {
            if (size_t(base->classID) < tables.size())
                tables[i].Inherit(tables[base->classID]);
        }
    }

    GetMessageHandler().Initialize(tables);
    // The handler has its own copy by now. A later registration would start new tables that it
    // does not see until another build.
    tables.clear();
}

void SendMessageToObject(Object* object, const MessageIdentifier& message, const MessagePayload& payload)
{
    const MessageHandler& handler = GetMessageHandler();
    const int classID = object->GetClassID();
    // An unnumbered message or a class that doesn't receive it fails this test, and the send
    // quietly does nothing.
    if (handler.HasMessageCallback(classID, message.messageID))
        handler.HandleMessage(classID, object, message.messageID, payload);
}

/*
 * Keeps one process-wide list of message identifiers and builds name-ordered sets from it. The
 * main constructor appends to the list, and GetSortedMessages later walks it to keep one
 * identifier per name for the requested kind. Names that meet twice there are compared, and
 * disagreements are logged rather than stopping the walk.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <string>

namespace
{
// Created on first use: identifiers in other translation units may be
// constructed before this one's statics.
MessageIdentifier::List& RegisteredMessages()
{
    static MessageIdentifier::List* list = new MessageIdentifier::List();
    return *list;
}

bool SameScriptParameter(const char* a, const char* b)
{
    // strcmp needs two strings, so null is settled first: two nulls match, null and "" do not.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

void ReportConflicts(const MessageIdentifier& first, const MessageIdentifier& later)
{
    const std::string name = first.messageName;
    if (first.parameterClassID != later.parameterClassID ||
        !SameScriptParameter(first.scriptParameterName, later.scriptParameterName))
        ErrorString("There are conflicting definitions of the message: " + name +
                    ". The parameter of one message has to be the same across all definitions of that message.");
    if (first.options != later.options)
        ErrorString("There are conflicting options of the message: " + name);
}
} // namespace

MessageIdentifier::MessageIdentifier(const char* name, int options_, int parameterClassID_, const char* scriptParameterName_)
    : messageName(name)
    , scriptParameterName(scriptParameterName_)
    , messageID(-1)
    , parameterClassID(parameterClassID_)
    , options(options_)
{
    // The list holds the address and nothing here takes it out again, so the identifier must
    // outlive all uses of the list.
    RegisteredMessages().push_back(this);
}

const MessageIdentifier::List& MessageIdentifier::GetRegisteredMessages()
{
    return RegisteredMessages();
}

MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool notificationMessages)
{
    SortedMessages sorted;
    for (MessageIdentifier* message : RegisteredMessages())
    {
        const bool isNotification = (message->options & kUseNotificationManager) != 0;
        if (isNotification != notificationMessages)
            continue;
        // A failed insert leaves the set unchanged and returns the entry already there, so the
        // earliest constructed identifier represents the name.
        std::pair<SortedMessages::iterator, bool> inserted = sorted.insert(message);
        if (!inserted.second)
            ReportConflicts(**inserted.first, *message);
    }
    return sorted;
}

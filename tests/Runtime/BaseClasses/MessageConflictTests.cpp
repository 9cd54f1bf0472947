// Extra definitions of built-in message names, as other classes might declare
// them. Its own executable: they join the process-wide list of identifiers.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
TEST(MessageConflicts, FirstDefinitionWinsAndDifferencesAreLogged)
{
    // Constructed now, after the built-in identifiers, so those come first.
    static MessageIdentifier sameAsTriggerEnter("OnTriggerEnter", MessageIdentifier::kSendToScripts, ClassID::Collider);
    // The built-in definition carries a float parameter, so this int version conflicts and has to
    // lose.
    static MessageIdentifier otherParameter("OnJointBreak", MessageIdentifier::kSendToScripts, kMessageParameterInt);
    static MessageIdentifier otherScriptType("OnPlayerConnected", MessageIdentifier::kSendToScripts, kMessageParameterInt,
                                             "NetworkViewID");
    // Adds an option bit to a message that the built-in definition sends to scripts only, which is
    // reported with a different text from a parameter conflict.
    static MessageIdentifier otherOptions("OnBecameVisible",
                                          MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled);

    // Must exist before the numbering below, because the conflicts are logged while IDs are
    // assigned.
    LogCapture log;
    AssignMessageIDs();

    // The whole list is compared, so order counts too: it follows the construction order above,
    // not name order. The matching OnTriggerEnter duplicate must add no line.
    const std::vector<std::string> expected = {
        "There are conflicting definitions of the message: OnJointBreak. The parameter of one message has to be the "
        "same across all definitions of that message.",
        "There are conflicting definitions of the message: OnPlayerConnected. The parameter of one message has to be "
        "the same across all definitions of that message.",
        "There are conflicting options of the message: OnBecameVisible",
    };
    EXPECT_EQ(expected, log.Messages());

    const MessageHandler& handler = GetMessageHandler();
    EXPECT_EQ(39, handler.GetMessageCount());
    EXPECT_EQ(33, kOnTriggerEnter.messageID);
    EXPECT_EQ(33, sameAsTriggerEnter.messageID);
    // A losing definition still gets the number shared by its name, so it can be used to send the
    // message.
    EXPECT_EQ(20, otherParameter.messageID);
    EXPECT_EQ(kMessageParameterFloat, handler.GetMessageIdentifier(20).parameterClassID);
    // The first definition's options stay as they were; the extra bit is not merged in.
    EXPECT_EQ(int(MessageIdentifier::kSendToScripts), handler.GetMessageIdentifier(5).options);
}
} // namespace

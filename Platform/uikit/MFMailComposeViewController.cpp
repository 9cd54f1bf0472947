/*
 * Keeps a stack of open mail composers, each paired with the system screen that draws it and the
 * callback that waits for its end. ShowMailComposer puts up the screen and pushes the entry. A tap
 * on Cancel or Send, or a direct call of CloseMailComposer, pops the newest entry, hides its
 * screen and then runs its callback.
 */
#include "Platform/uikit/MFMailComposeViewController.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/SystemScreenStack.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <vector>

namespace
{
struct ComposerOnScreen
{
    std::function<void(MailComposeResult)> closed;
    std::string to;
    int screen = 0;
};

std::vector<ComposerOnScreen>& Composers()
{
    static std::vector<ComposerOnScreen> composers;
    return composers;
}
} // namespace

const char* MailComposeResultName(MailComposeResult result)
{
    switch (result)
    {
    case kMailComposeResultCancelled: return "cancelled";
    case kMailComposeResultSaved: return "saved";
    case kMailComposeResultSent: return "sent";
    case kMailComposeResultFailed: return "failed";
    }
    // Reached only by a number outside the enum; the switch covers its four values.
    return "";
}

bool CanSendMail()
{
    return GetSimulatedDevice().mail;
}

void ShowMailComposer(const MailComposition& mail, std::function<void(MailComposeResult result)> closed)
{
    LogString(FormatString("mail composer: %s | %s", mail.to.c_str(), mail.subject.c_str()));
    ComposerOnScreen composer;
    composer.closed = std::move(closed);
    composer.to = mail.to;
    SystemScreenContent shown;
    shown.kind = kSystemScreenMailComposer;
    shown.to = mail.to;
    shown.subject = mail.subject;
    shown.message = mail.body;
    composer.screen = ShowSystemScreen(shown, [](const SystemScreenTap& tap) {
        if (tap.answer == kSystemScreenCancel || tap.answer == kSystemScreenSend)
            CloseMailComposer(tap.answer == kSystemScreenSend);
    });
    Composers().push_back(std::move(composer));
}

bool IsMailComposerOnScreen()
{
    return !Composers().empty();
}

bool CloseMailComposer(bool send)
{
    if (Composers().empty())
        return false;
    // Moved out and popped before the callback runs, so a callback that shows another composer or
    // asks IsMailComposerOnScreen no longer finds this one.
    ComposerOnScreen composer = std::move(Composers().back());
    Composers().pop_back();
    HideSystemScreen(composer.screen);
    if (send)
        WarningString("Mail composer: there is no outside network here; the mail to " + composer.to +
                      " is not sent");
    // Only failed or cancelled is reported from here, never saved or sent.
    if (composer.closed)
        composer.closed(send ? kMailComposeResultFailed : kMailComposeResultCancelled);
    return true;
}

void ClearMailComposers()
{
    // The callbacks are dropped without being run.
    for (const ComposerOnScreen& composer : Composers())
        HideSystemScreen(composer.screen);
    Composers().clear();
}

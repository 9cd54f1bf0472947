#pragma once
// The system's mail composer. Mail can be sent when the device profile says
// a mail account is set up ("mail": true). The composer is drawn over the
// application with its recipient, subject and body (SystemScreenStack.h),
// and the user closes it with its Cancel or Send button or the scripted
// input's `mail close` (a cancel). No mail ever leaves: there is no outside
// network, so Send ends with the failed result and says so. Showing it
// prints "mail composer: TO | SUBJECT". Main thread.

#include <functional>
#include <string>

struct MailComposition
{
    std::string to;
    std::string subject;
    std::string body;
    bool isHTML = false;
};

// How the composer ended, MFMailComposeResult's values.
enum MailComposeResult
{
    kMailComposeResultCancelled = 0,
    kMailComposeResultSaved = 1,
    kMailComposeResultSent = 2,
    kMailComposeResultFailed = 3,
};

// "cancelled", "saved", "sent", "failed".
const char* MailComposeResultName(MailComposeResult result);

bool CanSendMail();
// Shows the composer over any other; closed runs when the user closes it.
void ShowMailComposer(const MailComposition& mail, std::function<void(MailComposeResult result)> closed);
bool IsMailComposerOnScreen();
// The user cancels the composer on top (or taps its Send); false when none
// is up.
bool CloseMailComposer(bool send = false);
void ClearMailComposers();

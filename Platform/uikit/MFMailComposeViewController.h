#pragma once
// The system's mail composer. Mail can be sent when the device profile says
// a mail account is set up ("mail": true). Nothing is drawn and no mail is
// ever sent: showing the composer prints "mail composer: TO | SUBJECT", and
// the scripted input's `mail close` is the user closing it. Main thread.

#include <functional>
#include <string>

struct MailComposition
{
    std::string to;
    std::string subject;
    std::string body;
    bool isHTML = false;
};

bool CanSendMail();
// Shows the composer over any other; closed runs when the user closes it.
void ShowMailComposer(const MailComposition& mail, std::function<void()> closed);
bool IsMailComposerOnScreen();
// The user closes the composer on top; false when none is up.
bool CloseMailComposer();
void ClearMailComposers();

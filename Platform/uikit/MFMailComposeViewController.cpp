#include "Platform/uikit/MFMailComposeViewController.h"

#include "Platform/uikit/SimulatedDevice.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <vector>

namespace
{
std::vector<std::function<void()>>& Composers()
{
    static std::vector<std::function<void()>> composers;
    return composers;
}
} // namespace

bool CanSendMail()
{
    return GetSimulatedDevice().mail;
}

void ShowMailComposer(const MailComposition& mail, std::function<void()> closed)
{
    LogString(FormatString("mail composer: %s | %s", mail.to.c_str(), mail.subject.c_str()));
    Composers().push_back(std::move(closed));
}

bool IsMailComposerOnScreen()
{
    return !Composers().empty();
}

bool CloseMailComposer()
{
    if (Composers().empty())
        return false;
    std::function<void()> closed = std::move(Composers().back());
    Composers().pop_back();
    if (closed)
        closed();
    return true;
}

void ClearMailComposers()
{
    Composers().clear();
}

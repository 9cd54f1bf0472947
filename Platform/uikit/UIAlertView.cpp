/*
 * Shows alerts as system screens and keeps a list of its own beside that stack, newest last, with
 * each alert's buttons and callback. ShowAlertView adds to both; a tap on the screen goes to
 * TapAlertViewButton, which takes the newest alert out of both and then runs its callback.
 */
#include "Platform/uikit/UIAlertView.h"

#include "Platform/uikit/SystemScreenStack.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
struct AlertOnScreen
{
    std::vector<std::string> buttons;
    std::function<void(int, const std::string&)> dismissed;
    int screen = 0;
};

std::vector<AlertOnScreen>& Alerts()
{
    static std::vector<AlertOnScreen> alerts;
    return alerts;
}
} // namespace

std::vector<std::string> AlertButtonTitles(const UIAlertViewContent& content)
{
    // With cancel "No" and others "Yes" and "Later", the numbers are 0, 1 and 2; without a cancel
    // button "Yes" is 0.
    std::vector<std::string> buttons;
    if (!content.cancelButtonTitle.empty())
        buttons.push_back(content.cancelButtonTitle);
    buttons.insert(buttons.end(), content.otherButtonTitles.begin(), content.otherButtonTitles.end());
    return buttons;
}

void ShowAlertView(const UIAlertViewContent& content, std::function<void(int index, const std::string& title)> dismissed)
{
    AlertOnScreen alert;
    alert.buttons = AlertButtonTitles(content);
    alert.dismissed = std::move(dismissed);
    std::string titles;
    for (const std::string& button : alert.buttons)
        titles += (titles.empty() ? "" : ", ") + button;
    LogString(FormatString("native alert: %s | %s | %s", content.title.c_str(), content.message.c_str(), titles.c_str()));
    SystemScreenContent shown;
    shown.kind = kSystemScreenAlert;
    shown.title = content.title;
    shown.message = content.message;
    shown.buttons = alert.buttons;
    shown.hasCancelButton = !content.cancelButtonTitle.empty();
    // Captures nothing: the tap carries only a button number, and TapAlertViewButton applies it to
    // the newest alert.
    alert.screen = ShowSystemScreen(shown, [](const SystemScreenTap& tap) {
        std::string error;
        if (tap.answer == kSystemScreenAlertButton && !TapAlertViewButton(tap.number, &error))
            ErrorString("Alert: " + error);
    });
    Alerts().push_back(std::move(alert));
}

bool IsAlertViewOnScreen()
{
    return !Alerts().empty();
}

bool TapAlertViewButton(int index, std::string* error)
{
    if (Alerts().empty())
    {
        *error = "no alert on screen";
        return false;
    }
    // A wrong index returns below with the alert still up, so the user can tap again.
    AlertOnScreen& top = Alerts().back();
    if (index < 0 || index >= int(top.buttons.size()))
    {
        *error = FormatString("the alert has no button %d (it has %d)", index, int(top.buttons.size()));
        return false;
    }
    // Off the screen before its delegate runs, which may show another.
    AlertOnScreen alert = std::move(top);
    Alerts().pop_back();
    HideSystemScreen(alert.screen);
    // The callback may be empty; the alert has closed all the same.
    if (alert.dismissed)
        alert.dismissed(index, alert.buttons[index]);
    return true;
}

void ClearAlertViews()
{
    // The callbacks are dropped without being run.
    for (const AlertOnScreen& alert : Alerts())
        HideSystemScreen(alert.screen);
    Alerts().clear();
}

#pragma once
// The system's alert: a title, a message and buttons, the cancel button
// first when it has one. Nothing is drawn; showing it prints
// "native alert: TITLE | MESSAGE | BUTTONS" (the titles joined by ", "), and
// the scripted input's `alert button N` taps button N of the alert on top.
// Main thread.

#include <functional>
#include <string>
#include <vector>

struct UIAlertViewContent
{
    std::string title;
    std::string message;
    // Empty for an alert without a cancel button.
    std::string cancelButtonTitle;
    std::vector<std::string> otherButtonTitles;
};

// The buttons in their numbered order: the cancel button (when there is one),
// then the others.
std::vector<std::string> AlertButtonTitles(const UIAlertViewContent& content);

// Puts the alert on screen, over any other; dismissed gets the tapped
// button's number and title once the user taps one.
void ShowAlertView(const UIAlertViewContent& content, std::function<void(int index, const std::string& title)> dismissed);
bool IsAlertViewOnScreen();
// The user taps button index of the alert on top. False, with the reason,
// when no alert is up or it has no such button.
bool TapAlertViewButton(int index, std::string* error);
// Takes every alert off the screen without a tap (tests, shutdown).
void ClearAlertViews();

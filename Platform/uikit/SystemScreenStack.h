#pragma once
// The system's own screens over the application, in the order they went
// up: the alert (UIAlertView.h), the photo picker
// (UIImagePickerController.h), the mail composer
// (MFMailComposeViewController.h), the store page
// (SKStoreProductViewController.h) and the banner of a local notification
// that fell due while the application was not active
// (ApplicationNotifications.cpp). Each service puts its screen up with what
// it shows and how it is answered, and takes it down; the host draws them
// over the GL view (SystemScreenDrawing.h) and hands them the touches
// (SystemScreenTouches.h). While any but a banner is up the screens are
// modal: the one on top takes every touch. Each going up or down logs
// "system screen up: KIND" or "system screen down: KIND" (KIND as
// SystemScreenKindName gives), which checks read to tell them apart.
// Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum SystemScreenKind
{
    kSystemScreenAlert,
    kSystemScreenPhotoPicker,
    kSystemScreenMailComposer,
    kSystemScreenStorePage,
    kSystemScreenNotificationBanner,
};

// "alert", "photo picker", "mail composer", "store page", "notification
// banner".
const char* SystemScreenKindName(SystemScreenKind kind);

// What a screen shows; each kind reads its own fields.
struct SystemScreenContent
{
    SystemScreenKind kind = kSystemScreenAlert;
    // The alert's title and message; the composer's body; the banner's
    // alert body.
    std::string title;
    std::string message;
    // The alert's buttons in their numbered order (the cancel button first
    // when it has one); the banner's action, when it shows one.
    std::vector<std::string> buttons;
    // Whether buttons[0] is the alert's cancel button.
    bool hasCancelButton = false;
    // The composer's recipient and subject.
    std::string to;
    std::string subject;
    // The store page's item: 0 before the app loads one.
    int64_t itemId = 0;
    enum StoreState
    {
        kStoreLoading,
        kStoreLoaded,
        kStoreUnavailable,
    };
    StoreState storeState = kStoreLoading;
    // The picker's pictures, the album's files in its order, and how far
    // its grid is scrolled up. [Units: points]
    std::vector<std::string> pictures;
    float scroll = 0.0f;
};

// A control the user taps on a screen.
enum SystemScreenAnswer
{
    // number: the button's index in the numbered order.
    kSystemScreenAlertButton,
    // number: the picture, from 1.
    kSystemScreenPicture,
    kSystemScreenCancel,
    kSystemScreenSend,
    kSystemScreenDone,
    // The banner itself.
    kSystemScreenOpen,
};

struct SystemScreenTap
{
    SystemScreenAnswer answer = kSystemScreenCancel;
    int number = 0;
};

struct SystemScreen
{
    int id = 0;
    SystemScreenContent content;
    // Runs when the user taps one of the screen's controls; the service
    // takes the screen down there when the tap closes it.
    std::function<void(const SystemScreenTap&)> answer;
};

// Puts a screen up on top; its id for the calls below.
int ShowSystemScreen(const SystemScreenContent& content, std::function<void(const SystemScreenTap&)> answer);
// What a screen that is up shows from now on (a store page that loaded).
void UpdateSystemScreen(int id, const SystemScreenContent& content);
// Takes a screen down; an id that is not up is ignored.
void HideSystemScreen(int id);

// The screens that are up, bottom first.
const std::vector<SystemScreen>& SystemScreensUp();
// Whether a screen other than a banner is up: the touches are all its.
bool IsModalSystemScreenUp();
// The top screen's kind; false when none is up.
bool TopSystemScreenKind(SystemScreenKind* kind);
// Hands a tap to a screen that is up; false when it is not.
bool AnswerSystemScreen(int id, const SystemScreenTap& tap);

// The native kit's C entry points (NativeKitEntryPoints.h): each is a thin
// door into the simulated system screens.
#include "PlatformDependent/NativeKit/NativeKit.h"
#include "PlatformDependent/NativeKit/NativeKitEntryPoints.h"
#include "PlatformDependent/NativeKit/NativeKitImages.h"
#include "PlatformDependent/iPhonePlayer/PluginMessages.h"

#include "Platform/uikit/AlbumPicture.h"
#include "Platform/uikit/MFMailComposeViewController.h"
#include "Platform/uikit/SKStoreProductViewController.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/SimulatedScreens.h"
#include "Platform/uikit/UIAlertView.h"
#include "Platform/uikit/UIImagePickerController.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

namespace
{
const char* const kReceiverName = "OrrexNativeKit";
const char* const kReceiverMethod = "OnNativeKitMessage";
const char* const kPickedName = "picked.png";

bool g_Enabled = false;

std::string Text(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

void Send(const nlohmann::json& message)
{
    QueuePluginMessage(kReceiverName, kReceiverMethod, message.dump().c_str());
}

nlohmann::json Event(const char* name, const std::string& channel)
{
    nlohmann::json message = nlohmann::json::object();
    message["event"] = name;
    message["channel"] = channel;
    return message;
}

// The chosen picture (PNG or JPEG) copied, scaled, as folder/picked.png;
// the album's file is never changed.
void DeliverPick(const std::string& picture, float sizeFactor, const std::string& folder, const std::string& channel)
{
    std::string error;
    AlbumPicture read;
    bool copied = ReadAlbumPicture(picture, &read, &error);
    const std::string destination = folder + "/" + kPickedName;
    int width = 0;
    int height = 0;
    if (copied)
    {
        width = std::max(1, int(std::lround(read.width * double(sizeFactor))));
        height = std::max(1, int(std::lround(read.height * double(sizeFactor))));
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        copied = WriteScaledPicture(read, destination, width, height, &error);
    }
    if (!copied)
    {
        // The player's file, not the engine, is at fault: the game says so
        // on screen, from the cancel's reason.
        WarningString(FormatString("Photo picker: the picked picture %s could not be copied: %s", picture.c_str(),
                                   error.c_str()));
        Send(Event("pickerHidden", channel));
        nlohmann::json cancelled = Event("pickerCancelled", channel);
        cancelled["refused"] = error;
        Send(cancelled);
        return;
    }
    nlohmann::json sized = Event("imageSized", channel);
    sized["width"] = width;
    sized["height"] = height;
    sized["path"] = destination;
    Send(sized);
    nlohmann::json chosen = Event("photoChosen", channel);
    chosen["path"] = destination;
    Send(chosen);
    Send(Event("pickerHidden", channel));
}
} // namespace

void EnableNativeKit(bool enabled)
{
    g_Enabled = enabled;
    if (!enabled)
    {
        ClearSimulatedScreens();
        ClearNativeKitViews();
    }
}

bool IsNativeKitDevice()
{
    return g_Enabled && GetSimulatedDevice().nativeKit;
}

extern "C" {

int OrrexNativeKitIsDevice()
{
    return IsNativeKitDevice() ? 1 : 0;
}

int OrrexNativeKitIsMailAvailable()
{
    return IsNativeKitDevice() && CanSendMail() ? 1 : 0;
}

void OrrexNativeKitShowMailComposer(const char* to, const char* subject, const char* body, int html)
{
    MailComposition mail;
    mail.to = Text(to);
    mail.subject = Text(subject);
    mail.body = Text(body);
    mail.isHTML = html != 0;
    ShowMailComposer(mail, [](MailComposeResult result) {
        nlohmann::json closed = Event("mailClosed", "kit");
        closed["result"] = MailComposeResultName(result);
        Send(closed);
    });
}

// others: a JSON array of texts. channel: "kit" or "dialogs", which the
// managed kit turns into its own events.
void OrrexNativeKitShowAlert(const char* title, const char* message, const char* cancel, const char* others,
                             const char* channel)
{
    UIAlertViewContent content;
    content.title = Text(title);
    content.message = Text(message);
    content.cancelButtonTitle = Text(cancel);
    const nlohmann::json titles = nlohmann::json::parse(Text(others), nullptr, false);
    if (titles.is_array())
    {
        for (const nlohmann::json& item : titles)
        {
            if (item.is_string())
                content.otherButtonTitles.push_back(item.get<std::string>());
        }
    }
    const std::string to = Text(channel);
    ShowAlertView(content, [to](int index, const std::string& button) {
        nlohmann::json dismissed = Event("alertDismissed", to);
        dismissed["index"] = index;
        dismissed["button"] = button;
        Send(dismissed);
    });
}

// folder: where the copy goes (absolute). False (logged) for a source the
// picker does not offer or a size factor that is not above 0.
int OrrexNativeKitPromptForPhoto(float sizeFactor, int source, const char* folder, const char* channel)
{
    if (!IsImagePickerSourceTypeAvailable(source))
    {
        ErrorString(FormatString("Photo picker: source kind %d is not offered; only the saved photos album (%d) is",
                                 source, int(kUIImagePickerControllerSourceTypeSavedPhotosAlbum)));
        return 0;
    }
    if (!(sizeFactor > 0.0f) || !std::isfinite(sizeFactor))
    {
        ErrorString(FormatString("Photo picker: the size factor must be above 0, not %g", double(sizeFactor)));
        return 0;
    }
    const std::string to = Text(channel);
    const std::string into = Text(folder);
    UIImagePickerDelegate delegate;
    delegate.picked = [sizeFactor, into, to](const std::string& path) { DeliverPick(path, sizeFactor, into, to); };
    delegate.cancelled = [to] {
        Send(Event("pickerHidden", to));
        Send(Event("pickerCancelled", to));
    };
    ShowImagePicker(delegate);
    Send(Event("pickerShown", to));
    return 1;
}

// The file at path (absolute) replaced by a PNG of width x height; 0, with
// the reason logged, when it cannot be read or written.
int OrrexNativeKitResizeImage(const char* path, int width, int height)
{
    std::string error;
    if (!WriteScaledPng(Text(path), Text(path), width, height, &error))
    {
        ErrorString(FormatString("NativeKit.ResizeImage: %s left as it was: %s", Text(path).c_str(), error.c_str()));
        return 0;
    }
    return 1;
}

// The item's page loads; the completion arrives as "productLoaded" for the
// controller's tag.
void OrrexNativeKitLoadProduct(long long itemId, int tag)
{
    LoadStoreProductPage(tag, itemId, [tag](bool loaded, const std::string& reason) {
        nlohmann::json message = Event("productLoaded", "bindings");
        message["tag"] = tag;
        message["loaded"] = loaded;
        message["error"] = loaded ? nlohmann::json() : nlohmann::json(reason);
        Send(message);
    });
}

// The controller's page goes up when presented (shown 1) until the user
// closes it ("productFinished"), or comes down when dismissed (shown 0).
void OrrexNativeKitShowProduct(int tag, int shown)
{
    if (shown == 0)
    {
        HideStoreProductPage(tag);
        return;
    }
    ShowStoreProductPage(tag, [tag] {
        nlohmann::json message = Event("productFinished", "bindings");
        message["tag"] = tag;
        Send(message);
    });
}
}

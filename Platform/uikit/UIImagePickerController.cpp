/*
 * Offers the album's pictures on a system screen and hands the user's choice to a delegate.
 * ShowImagePicker puts up the screen and keeps its id and delegate in a list, newest last. A tap
 * goes to PickImagePickerPicture or CancelImagePicker, and both remove the newest picker through
 * TakeDown before they call its delegate.
 */
#include "Platform/uikit/UIImagePickerController.h"

#include "Platform/uikit/AlbumPicture.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/SystemScreenStack.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <filesystem>

namespace
{
struct PickerOnScreen
{
    UIImagePickerDelegate delegate;
    int screen = 0;
};

std::vector<PickerOnScreen>& Pickers()
{
    static std::vector<PickerOnScreen> pickers;
    return pickers;
}

// Off the screen before its delegate runs, which may show another.
UIImagePickerDelegate TakeDown()
{
    // The list must not be empty here; both callers check that first.
    PickerOnScreen picker = std::move(Pickers().back());
    Pickers().pop_back();
    HideSystemScreen(picker.screen);
    return std::move(picker.delegate);
}
} // namespace

bool IsImagePickerSourceTypeAvailable(int source)
{
    return source == kUIImagePickerControllerSourceTypeSavedPhotosAlbum;
}

std::vector<std::string> ImagePickerPictures()
{
    std::vector<std::string> pictures;
    const std::string& folder = GetSimulatedDevice().photosFolder;
    if (folder.empty())
        return pictures;
    // With the error code, a folder that cannot be opened gives no pictures instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (entry.is_regular_file(error) && IsAlbumPictureName(entry.path().filename().string()))
            pictures.push_back(entry.path().string());
    }
    // A directory is listed in no fixed order, and picture numbers depend on this one. Names
    // compare as text, so "IMG_10.png" comes before "IMG_2.png".
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

void ShowImagePicker(UIImagePickerDelegate delegate)
{
    LogString("photo picker: shown");
    PickerOnScreen picker;
    picker.delegate = std::move(delegate);
    SystemScreenContent shown;
    shown.kind = kSystemScreenPhotoPicker;
    shown.pictures = ImagePickerPictures();
    picker.screen = ShowSystemScreen(shown, [](const SystemScreenTap& tap) {
        std::string error;
        if (tap.answer == kSystemScreenCancel)
            CancelImagePicker();
        else if (tap.answer == kSystemScreenPicture && !PickImagePickerPicture(tap.number, &error))
            ErrorString("Photo picker: " + error);
    });
    Pickers().push_back(std::move(picker));
}

bool IsImagePickerOnScreen()
{
    return !Pickers().empty();
}

bool PickImagePickerPicture(int number, std::string* error)
{
    if (Pickers().empty())
    {
        *error = "no photo picker on screen";
        return false;
    }
    const std::vector<std::string> pictures = ImagePickerPictures();
    if (number < 1 || number > int(pictures.size()))
    {
        *error = FormatString("the picker has no picture %d (it has %d)", number, int(pictures.size()));
        return false;
    }
    // Taken down only once the number is known to be good: a wrong one leaves the picker up.
    UIImagePickerDelegate delegate = TakeDown();
    // Either member of the delegate may be empty; the picker closes all the same. Numbers start at
    // 1 and the list at 0, so picture 1 is pictures[0].
    if (delegate.picked)
        delegate.picked(pictures[number - 1]);
    return true;
}

bool CancelImagePicker()
{
    if (Pickers().empty())
        return false;
    UIImagePickerDelegate delegate = TakeDown();
    if (delegate.cancelled)
        delegate.cancelled();
    return true;
}

void ClearImagePickers()
{
    // No delegate is told, not even through cancelled.
    for (const PickerOnScreen& picker : Pickers())
        HideSystemScreen(picker.screen);
    Pickers().clear();
}

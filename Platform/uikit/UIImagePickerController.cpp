#include "Platform/uikit/UIImagePickerController.h"

#include "Platform/uikit/SimulatedDevice.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <filesystem>

namespace
{
std::vector<UIImagePickerDelegate>& Pickers()
{
    static std::vector<UIImagePickerDelegate> pickers;
    return pickers;
}

bool IsPngName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string suffix = name.substr(name.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](char c) { return char(std::tolower(c)); });
    return suffix == ".png";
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
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (entry.is_regular_file(error) && IsPngName(entry.path().filename().string()))
            pictures.push_back(entry.path().string());
    }
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

void ShowImagePicker(UIImagePickerDelegate delegate)
{
    LogString("photo picker: shown");
    Pickers().push_back(std::move(delegate));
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
    UIImagePickerDelegate delegate = std::move(Pickers().back());
    Pickers().pop_back();
    if (delegate.picked)
        delegate.picked(pictures[number - 1]);
    return true;
}

bool CancelImagePicker()
{
    if (Pickers().empty())
        return false;
    UIImagePickerDelegate delegate = std::move(Pickers().back());
    Pickers().pop_back();
    if (delegate.cancelled)
        delegate.cancelled();
    return true;
}

void ClearImagePickers()
{
    Pickers().clear();
}

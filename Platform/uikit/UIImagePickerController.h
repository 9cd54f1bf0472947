#pragma once
// The system's image picker over the saved photos album: the PNG pictures of
// the device profile's "photos" folder, in name order (none without one).
// Nothing is drawn; showing it prints "photo picker: shown", and the
// scripted input's `photo pick N` (from 1) and `photo cancel` are the user's
// choice. Main thread.

#include <functional>
#include <string>
#include <vector>

enum UIImagePickerControllerSourceType
{
    kUIImagePickerControllerSourceTypePhotoLibrary = 0,
    kUIImagePickerControllerSourceTypeCamera = 1,
    kUIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

struct UIImagePickerDelegate
{
    // The chosen picture's file (the album's own: copy it, never change it).
    std::function<void(const std::string& path)> picked;
    std::function<void()> cancelled;
};

// The simulated device has no camera for the picker and no library apart
// from the album.
bool IsImagePickerSourceTypeAvailable(int source);
// The album's pictures, in the order the picker offers them.
std::vector<std::string> ImagePickerPictures();

void ShowImagePicker(UIImagePickerDelegate delegate);
bool IsImagePickerOnScreen();
// The user picks picture number (from 1) or cancels; the picker leaves the
// screen first. False, with the reason, when none is up or there is no such
// picture.
bool PickImagePickerPicture(int number, std::string* error);
bool CancelImagePicker();
void ClearImagePickers();

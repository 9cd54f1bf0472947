/*
 * Declares the flat interface between managed code and the kit. C linkage keeps the names
 * unmangled, which lookup by name relies on, and rules out overloads. The compiler cannot check
 * the managed imports against these signatures, so a change here must be made on both sides.
 */
#pragma once
// The native kit's C entry points, which the managed kit imports from
// "__Internal" (managed/packs/native-kit/NativeCalls.cs) and finds by name
// in the runtime's static-symbol table (RegisterNativeKitEntryPoints).

extern "C" {
int OrrexNativeKitIsDevice();
// Gives 1 only when the kit also answers as a device.
int OrrexNativeKitIsMailAvailable();
void OrrexNativeKitShowMailComposer(const char* to, const char* subject, const char* body, int html);
// Text in others that is not a JSON array adds no buttons, and array items that are not strings
// are skipped.
void OrrexNativeKitShowAlert(const char* title, const char* message, const char* cancel, const char* others,
                             const char* channel);
// A result of 1 means only that the picker went up; the picture or the cancellation follows in
// messages.
int OrrexNativeKitPromptForPhoto(float sizeFactor, int source, const char* folder, const char* channel);
int OrrexNativeKitResizeImage(const char* path, int width, int height);
void OrrexNativeKitLoadProduct(long long itemId, int tag);
void OrrexNativeKitShowProduct(int tag, int shown);
int OrrexNativeKitRootView();
int OrrexNativeKitCreateView(int kind, float x, float y, float width, float height);
int OrrexNativeKitGetViewRect(int handle, int which, float* rect);
void OrrexNativeKitSetViewFrame(int handle, float x, float y, float width, float height);
int OrrexNativeKitGetSuperview(int handle);
int OrrexNativeKitGetSubviewCount(int handle);
int OrrexNativeKitGetSubview(int handle, int index);
int OrrexNativeKitAddSubview(int parent, int child);
void OrrexNativeKitRemoveFromSuperview(int handle);
int OrrexNativeKitGetHidden(int handle);
void OrrexNativeKitSetHidden(int handle, int hidden);
void OrrexNativeKitWebViewLoad(int handle, const char* url);
void OrrexNativeKitWebViewGo(int handle, int step);
int OrrexNativeKitWebViewCan(int handle, int what);
int OrrexNativeKitWebViewUrl(int handle, char* buffer, int capacity);
}

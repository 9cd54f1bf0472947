#pragma once
// The texts the system itself puts on its screens (not those an
// application gives), in the device's language: the first of the profile's
// "languages" the system here has (English, French, German), else English.
// Main thread.

#include <string>

enum SystemScreenText
{
    kSystemTextCancel,
    kSystemTextSend,
    kSystemTextDone,
    kSystemTextSavedPhotos,
    kSystemTextNoPhotos,
    kSystemTextTo,
    kSystemTextSubject,
    kSystemTextNewMessage,
    kSystemTextAppStore,
    kSystemTextLoading,
    kSystemTextItemUnavailable,
    kSystemTextView,
};

// "en", "fr" or "de".
std::string SystemScreenLanguage();
// UTF-8.
const char* GetSystemScreenText(SystemScreenText text);

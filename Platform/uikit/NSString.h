#pragma once
// Strings between the engine and our Foundation layer. An NSString here is
// UTF-8 text that has been checked: text that is absent or not valid UTF-8
// (overlong forms, surrogates and code points above U+10FFFF included)
// becomes the empty string, as stringWithUTF8String: giving nil does on the
// device. C strings end at their NUL; an engine string keeps all its bytes.
// Any thread.

#include <string>

// stringWithUTF8String:, or the empty string.
std::string NSStringFromUTF8(const char* text);
std::string NSStringFromUTF8(const std::string& text);
// A new engine string with the NSString's UTF-8 text; the empty string for
// none or text with no UTF-8 form.
std::string StringFromNSString(const char* nsString);

#pragma once
// Errors of the font library, logged under the font's source name.

#include <string>

void LogFontError(const std::string& message, int instanceID = 0);

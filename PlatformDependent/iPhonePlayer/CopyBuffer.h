#pragma once
// The copy buffer behind the immediate-mode GUI's copy and paste: a text
// held inside the process, not the system's pasteboard. Main thread; no lock.

#include <string>

// A copy of the text; empty until something was set.
std::string GetCopyBuffer();
// UTF-8 text replacing the stored one.
void SetCopyBuffer(const std::string& text);

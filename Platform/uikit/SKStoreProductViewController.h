#pragma once
// The store's product page. An item's page loads when the device profile's
// "store" lists its id; nothing is drawn and nothing is fetched. Loading
// prints "store page: load ID"; the page stays up until the scripted
// input's `store finish`, the user closing it. Main thread.

#include <cstdint>
#include <functional>
#include <string>

// completion gets (true, "") for a listed item, else (false, the reason), at
// once; finished runs when the user closes the page (loaded or not).
void LoadStoreProductPage(int64_t itemId, const std::function<void(bool loaded, const std::string& error)>& completion,
                          std::function<void()> finished);
bool IsStoreProductPageOnScreen();
// The user closes the page on top; false when none is up.
bool FinishStoreProductPage();
void ClearStoreProductPages();

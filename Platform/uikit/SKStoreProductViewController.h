#pragma once
// The store's product pages, one per page number of the caller's. An item's
// page loads when the device profile's "store" lists its id; nothing is
// fetched (there is no outside network). Loading prints "store page: load
// ID". A page is up from when the app presents it, drawn over the
// application with the item's identifier and a Done button
// (SystemScreenStack.h), until the user taps Done (or the scripted input's
// `store finish`) or the app dismisses it; loading alone puts nothing up.
// Main thread.

#include <cstdint>
#include <functional>
#include <string>

// completion gets (true, "") for a listed item, else (false, the reason), at
// once. The page shows the item from then on, also when it is up.
void LoadStoreProductPage(int page, int64_t itemId,
                          const std::function<void(bool loaded, const std::string& error)>& completion);
// The page goes up on top; finished runs when the user closes it (loaded or
// not). A page that is up already stays where it is.
void ShowStoreProductPage(int page, std::function<void()> finished);
// The app takes the page down; finished does not run.
void HideStoreProductPage(int page);
bool IsStoreProductPageOnScreen();
// The user closes the page on top; false when none is up.
bool FinishStoreProductPage();
void ClearStoreProductPages();

/*
 * Keeps a stack of the store pages that are up and, apart from it, what each page number shows, so
 * loading and presenting may come in either order. Loading records the content and redraws the
 * page if it is up; presenting hands that content to a system screen whose Done tap closes the top
 * page. Taking a page down leaves its content in place, so the page shows the same item when it is
 * presented again.
 */
#include "Platform/uikit/SKStoreProductViewController.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/SystemScreenStack.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
struct PageOnScreen
{
    int page = 0;
    std::function<void()> finished;
    int screen = 0;
};

// Bottom to top.
std::vector<PageOnScreen>& Pages()
{
    static std::vector<PageOnScreen> pages;
    return pages;
}

// What each page shows, by its number.
std::map<int, SystemScreenContent>& Contents()
{
    static std::map<int, SystemScreenContent> contents;
    return contents;
}

SystemScreenContent& ContentOf(int page)
{
    // operator[] makes a default entry for a number not seen before, so a page can go up before
    // anything has been loaded for it.
    SystemScreenContent& content = Contents()[page];
    content.kind = kSystemScreenStorePage;
    return content;
}

std::vector<PageOnScreen>::iterator FindPage(int page)
{
    return std::find_if(Pages().begin(), Pages().end(), [page](const PageOnScreen& up) { return up.page == page; });
}
} // namespace

void LoadStoreProductPage(int page, int64_t itemId,
                          const std::function<void(bool loaded, const std::string& error)>& completion)
{
    LogString(FormatString("store page: load %lld", static_cast<long long>(itemId)));
    const std::vector<int64_t>& items = GetSimulatedDevice().storeItems;
    const bool listed = std::find(items.begin(), items.end(), itemId) != items.end();
    SystemScreenContent& content = ContentOf(page);
    content.itemId = itemId;
    content.storeState = listed ? SystemScreenContent::kStoreLoaded : SystemScreenContent::kStoreUnavailable;
    auto up = FindPage(page);
    if (up != Pages().end())
        UpdateSystemScreen(up->screen, content);
    // Comes last, so a completion that presents the page at once finds the new content already
    // recorded.
    if (completion)
        completion(listed, listed ? std::string()
                                  : FormatString("the store has no item %lld", static_cast<long long>(itemId)));
}

void ShowStoreProductPage(int page, std::function<void()> finished)
{
    if (FindPage(page) != Pages().end())
        return;
    PageOnScreen up;
    up.page = page;
    up.finished = std::move(finished);
    up.screen = ShowSystemScreen(ContentOf(page), [](const SystemScreenTap& tap) {
        if (tap.answer == kSystemScreenDone)
            FinishStoreProductPage();
    });
    Pages().push_back(std::move(up));
}

void HideStoreProductPage(int page)
{
    auto up = FindPage(page);
    if (up == Pages().end())
        return;
    HideSystemScreen(up->screen);
    Pages().erase(up);
}

bool IsStoreProductPageOnScreen()
{
    return !Pages().empty();
}

bool FinishStoreProductPage()
{
    if (Pages().empty())
        return false;
    // The entry leaves the stack before finished runs, so the callback may present the same page
    // number again without meeting the already-up test.
    PageOnScreen up = std::move(Pages().back());
    Pages().pop_back();
    HideSystemScreen(up.screen);
    if (up.finished)
        up.finished();
    return true;
}

void ClearStoreProductPages()
{
    // Pages still up go down without their finished callbacks running.
    for (const PageOnScreen& up : Pages())
        HideSystemScreen(up.screen);
    Pages().clear();
    Contents().clear();
}

#include "Platform/uikit/SKStoreProductViewController.h"

#include "Platform/uikit/SimulatedDevice.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// Bottom to top.
std::vector<std::pair<int, std::function<void()>>>& Pages()
{
    static std::vector<std::pair<int, std::function<void()>>> pages;
    return pages;
}

std::vector<std::pair<int, std::function<void()>>>::iterator FindPage(int page)
{
    return std::find_if(Pages().begin(), Pages().end(),
                        [page](const std::pair<int, std::function<void()>>& up) { return up.first == page; });
}
} // namespace

void LoadStoreProductPage(int64_t itemId, const std::function<void(bool loaded, const std::string& error)>& completion)
{
    LogString(FormatString("store page: load %lld", static_cast<long long>(itemId)));
    const std::vector<int64_t>& items = GetSimulatedDevice().storeItems;
    const bool listed = std::find(items.begin(), items.end(), itemId) != items.end();
    if (completion)
        completion(listed, listed ? std::string()
                                  : FormatString("the store has no item %lld", static_cast<long long>(itemId)));
}

void ShowStoreProductPage(int page, std::function<void()> finished)
{
    if (FindPage(page) == Pages().end())
        Pages().emplace_back(page, std::move(finished));
}

void HideStoreProductPage(int page)
{
    auto up = FindPage(page);
    if (up != Pages().end())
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
    std::function<void()> finished = std::move(Pages().back().second);
    Pages().pop_back();
    if (finished)
        finished();
    return true;
}

void ClearStoreProductPages()
{
    Pages().clear();
}

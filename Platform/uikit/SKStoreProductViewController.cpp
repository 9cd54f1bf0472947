#include "Platform/uikit/SKStoreProductViewController.h"

#include "Platform/uikit/SimulatedDevice.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringOperations.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<std::function<void()>>& Pages()
{
    static std::vector<std::function<void()>> pages;
    return pages;
}
} // namespace

void LoadStoreProductPage(int64_t itemId, const std::function<void(bool loaded, const std::string& error)>& completion,
                          std::function<void()> finished)
{
    LogString(FormatString("store page: load %lld", static_cast<long long>(itemId)));
    Pages().push_back(std::move(finished));
    const std::vector<int64_t>& items = GetSimulatedDevice().storeItems;
    const bool listed = std::find(items.begin(), items.end(), itemId) != items.end();
    if (completion)
        completion(listed, listed ? std::string()
                                  : FormatString("the store has no item %lld", static_cast<long long>(itemId)));
}

bool IsStoreProductPageOnScreen()
{
    return !Pages().empty();
}

bool FinishStoreProductPage()
{
    if (Pages().empty())
        return false;
    std::function<void()> finished = std::move(Pages().back());
    Pages().pop_back();
    if (finished)
        finished();
    return true;
}

void ClearStoreProductPages()
{
    Pages().clear();
}

#include "Runtime/Texture/BackBufferWindowRect.h"

#include "Runtime/BaseClasses/ManagerTable.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// Every live render manager lends its rectangle (one besides the table's
// may exist for a moment, made for a type tree or a load); the one in the
// table is asked.
std::vector<std::pair<const Object*, const Rectf*>>& Lenders()
{
    // Never destroyed: a manager may go at any point of exit.
    static auto* lenders = new std::vector<std::pair<const Object*, const Rectf*>>();
    return *lenders;
}
} // namespace

void LendBackBufferWindowRect(const Object* manager, const Rectf* rect)
{
    std::vector<std::pair<const Object*, const Rectf*>>& lenders = Lenders();
    lenders.erase(std::remove_if(lenders.begin(), lenders.end(),
                                 [manager](const std::pair<const Object*, const Rectf*>& lender) { return lender.first == manager; }),
                  lenders.end());
    if (rect != nullptr)
        lenders.emplace_back(manager, rect);
}

const Rectf* GetBackBufferWindowRect()
{
    const Object* manager = GetManagerPtrFromTable(kRenderManagerIndex);
    if (manager == nullptr)
        return nullptr;
    for (const std::pair<const Object*, const Rectf*>& lender : Lenders())
        if (lender.first == manager)
            return lender.second;
    return nullptr;
}

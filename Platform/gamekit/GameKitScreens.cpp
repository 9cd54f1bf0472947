// The two Game Center screens and the player closing them.
#include "Platform/gamekit/GameKitSimulation.h"
#include "Platform/gamekit/GameKitState.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// The screens alive, newest last. Main thread.
std::vector<GKGameCenterViewController*>& LiveScreens()
{
    static std::vector<GKGameCenterViewController*> screens;
    return screens;
}
} // namespace

GKGameCenterViewController::GKGameCenterViewController(Kind kind) : m_Kind(kind)
{
    // The list holds plain pointers and owns nothing; the destructor must take this one out again.
    LiveScreens().push_back(this);
}

GKGameCenterViewController::~GKGameCenterViewController()
{
    std::vector<GKGameCenterViewController*>& screens = LiveScreens();
    // Without this, FinishGameKitScreen would follow a pointer to a destroyed screen.
    screens.erase(std::remove(screens.begin(), screens.end(), this), screens.end());
}

void FinishGameKitScreen()
{
    std::vector<GKGameCenterViewController*>& screens = LiveScreens();
    // Searches from the newest screen back and closes at most one. Screens that are not presented
    // or have no delegate are passed over.
    for (auto screen = screens.rbegin(); screen != screens.rend(); ++screen)
    {
        if ((*screen)->GetPresentingViewController() == nullptr || (*screen)->GetDelegate() == nullptr)
            continue;
        {
            // The lock covers only the request line, since the delegate called below may make
            // requests that take it too.
            MutexAutoLock lock(GetKitMutex());
            GetKit().requests.push_back((*screen)->GetKind() == GKGameCenterViewController::kLeaderboards
                                            ? "finish leaderboards"
                                            : "finish achievements");
        }
        // The delegate may destroy the screen.
        (*screen)->GetDelegate()->GameCenterViewControllerDidFinish(*screen);
        // Leaves at once: destroying the screen changes the list and invalidates the iterator.
        return;
    }
    WarningString("gamekit finish: no Game Center screen is on screen; ignored");
}

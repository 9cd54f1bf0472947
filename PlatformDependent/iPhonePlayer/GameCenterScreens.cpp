// The system's leaderboard and achievement screens, presented modally over
// the root view controller until the player closes them.
#include "PlatformDependent/iPhonePlayer/GameCenterInternal.h"

#include "Platform/uikit/UIView.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
UIViewController* RootViewController()
{
    const std::vector<UIWindow*>& windows = UIWindow::GetWindows();
    return windows.empty() ? nullptr : windows[0]->GetRootViewController();
}

// LeaderboardWrapper and AchievementWrapper: made by the internal call, they
// own themselves until the finish callback.
class ScreenWrapper final : public GKGameCenterViewController::Delegate
{
public:
    explicit ScreenWrapper(GKGameCenterViewController::Kind kind) : m_Kind(kind) {}

    void Show()
    {
        UIViewController* root = RootViewController();
        if (!GetGameCenter().supported || root == nullptr)
        {
            delete this;
            return;
        }
        m_Controller = new GKGameCenterViewController(m_Kind);
        m_Controller->SetDelegate(this);
        root->PresentModalViewController(m_Controller, true);
    }

    void GameCenterViewControllerDidFinish(GKGameCenterViewController*) override
    {
        // Dismissed before it is released, so that the presenting controller
        // never holds a freed one.
        if (UIViewController* presenting = m_Controller->GetPresentingViewController())
            presenting->DismissModalViewController(true);
        delete m_Controller;
        delete this;
    }

private:
    GKGameCenterViewController::Kind m_Kind;
    // m_LeaderboardController or m_AchievementsView.
    GKGameCenterViewController* m_Controller = nullptr;
};
} // namespace

void GameCenterShowAchievementsUI()
{
    (new ScreenWrapper(GKGameCenterViewController::kAchievements))->Show();
}

void GameCenterShowLeaderboardUI()
{
    (new ScreenWrapper(GKGameCenterViewController::kLeaderboards))->Show();
}

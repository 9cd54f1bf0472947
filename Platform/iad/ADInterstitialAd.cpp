/*
 * Runs the life of a full-screen ad: loaded, presented, tapped, and then failed or unloaded.
 * Whether it is on screen is not stored here but read from the screen's presenting controller, so
 * the modal presentation itself is the state. Failing and unloading take the screen down and clear
 * the flags before the delegate is told. Live ads are kept in a registry in order of creation,
 * from which scripted events find them.
 */
#include "Platform/iad/ADInterstitialAd.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIView.h"
#include "Platform/uikit/VersionCompare.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
std::vector<ADInterstitialAd*>& LiveAds()
{
    static std::vector<ADInterstitialAd*> ads;
    return ads;
}

// The ad's screen: it covers the game and takes its touches.
class AdScreenView : public UIView
{
public:
    AdScreenView() : UIView(CGRectMake(0.0f, 0.0f, 0.0f, 0.0f)) {}
    bool TakesTouches() const override { return true; }
};
} // namespace

bool ADInterstitialAd::IsAvailable()
{
    const SimulatedDevice& device = GetSimulatedDevice();
    return device.iAd && CompareVersionNumbers(device.systemVersion.c_str(), "4.3") >= 0;
}

// The controller gets a bare pointer to the view, which this object owns. The view is declared
// before the controller, so the controller is destroyed first and does not outlive its view.
ADInterstitialAd::ADInterstitialAd() : m_ScreenView(new AdScreenView()), m_Screen(new UIViewController())
{
    m_Screen->SetView(m_ScreenView.get());
    LiveAds().push_back(this);
}

ADInterstitialAd::~ADInterstitialAd()
{
    // The screen leaves before it is freed, so no controller keeps it.
    if (IsOnScreen())
        m_Screen->DismissModalViewController(false);
    std::vector<ADInterstitialAd*>& ads = LiveAds();
    ads.erase(std::remove(ads.begin(), ads.end(), this), ads.end());
}

void ADInterstitialAd::CancelAction()
{
    FinishAction();
}

bool ADInterstitialAd::PresentFromViewController(UIViewController* controller)
{
    if (!m_Loaded)
    {
        ErrorString("ADInterstitialAd: presented before its ad loaded; nothing is shown");
        return false;
    }
    if (IsOnScreen())
        return true;
    // A null controller presents nothing and ends in the failure branch below.
    if (controller != nullptr)
        controller->PresentModalViewController(m_Screen.get(), true);
    // Success is judged by whether the screen now has a presenting controller, which also covers a
    // controller that declined.
    if (!IsOnScreen())
    {
        ErrorString("ADInterstitialAd: the controller cannot present the ad now; nothing is shown");
        return false;
    }
    return true;
}

void ADInterstitialAd::ReceiveAd()
{
    m_Loaded = true;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidLoad(this);
}

void ADInterstitialAd::FailToReceiveAd(const NSError& error)
{
    // Dismissed without animation and before the delegate call, so the delegate finds the ad off
    // screen and may present something else.
    if (IsOnScreen())
        m_Screen->DismissModalViewController(false);
    m_Loaded = false;
    m_ActionInProgress = false;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidFailWithError(this, error);
}

void ADInterstitialAd::BeginAction(bool willLeaveApplication)
{
    // Only the ad on screen can be tapped.
    if (!m_Loaded || !IsOnScreen() || m_ActionInProgress)
        return;
    if (m_Delegate != nullptr && !m_Delegate->InterstitialAdActionShouldBegin(this, willLeaveApplication))
        return;
    m_ActionInProgress = true;
}

void ADInterstitialAd::FinishAction()
{
    if (!m_ActionInProgress)
        return;
    // Cleared first, so a CancelAction from inside the callback returns early.
    m_ActionInProgress = false;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdActionDidFinish(this);
}

void ADInterstitialAd::Unload()
{
    // An ad that never loaded, or was already unloaded, gives no notice, so the delegate hears of
    // one unload per load at most.
    if (!m_Loaded)
        return;
    if (IsOnScreen())
        m_Screen->DismissModalViewController(false);
    m_Loaded = false;
    // A running action is dropped without InterstitialAdActionDidFinish; the unload notice is what
    // the delegate gets.
    m_ActionInProgress = false;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidUnload(this);
}

std::vector<ADInterstitialAd*> ADInterstitialAd::GetLiveAds()
{
    return LiveAds();
}

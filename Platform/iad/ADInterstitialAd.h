#pragma once
// Our simulated iAd interstitial in place of the system's: a full-screen ad
// shown from a view controller once it has loaded. It draws nothing; its
// ads, failures, the user's taps and the ad expiring come from the scripted
// `ad interstitial` lines (AdLines.h), which reach every interstitial alive.
// The class exists when the device profile says "iAd": true on a system
// from 4.3. Main thread only.

#include "Platform/uikit/NSError.h"
#include "Platform/uikit/UIViewController.h"

#include <memory>
#include <vector>

class ADInterstitialAd;

// What an interstitial tells its delegate, on the main thread.
class ADInterstitialAdDelegate
{
public:
    virtual void InterstitialAdDidLoad(ADInterstitialAd* ad) = 0;
    virtual void InterstitialAdDidUnload(ADInterstitialAd* ad) = 0;
    virtual void InterstitialAdDidFailWithError(ADInterstitialAd* ad, const NSError& error) = 0;
    // False keeps the action from starting.
    virtual bool InterstitialAdActionShouldBegin(ADInterstitialAd* ad, bool willLeaveApplication) = 0;
    virtual void InterstitialAdActionDidFinish(ADInterstitialAd* ad) = 0;

protected:
    ~ADInterstitialAdDelegate() = default;
};

class ADInterstitialAd
{
public:
    // Whether the system has the class.
    static bool IsAvailable();

    // Loading starts at once: the next `ad interstitial load` line loads it.
    ADInterstitialAd();
    ~ADInterstitialAd();
    ADInterstitialAd(const ADInterstitialAd&) = delete;
    ADInterstitialAd& operator=(const ADInterstitialAd&) = delete;

    ADInterstitialAdDelegate* GetDelegate() const { return m_Delegate; }
    void SetDelegate(ADInterstitialAdDelegate* delegate) { m_Delegate = delegate; }

    bool IsLoaded() const { return m_Loaded; }
    bool IsActionInProgress() const { return m_ActionInProgress; }
    // Ends the action in progress; the delegate hears that it finished.
    void CancelAction();

    // Presents the ad's screen modally from the controller; false (logged)
    // while no ad is loaded. The screen covers the window until the ad
    // unloads.
    bool PresentFromViewController(UIViewController* controller);
    // The ad's full-screen controller; on screen while it has a presenting
    // controller.
    UIViewController* GetScreen() const { return m_Screen.get(); }
    bool IsOnScreen() const { return m_Screen->GetPresentingViewController() != nullptr; }

    // The scripted ad network (AdLines.h): an ad arrives, none could be
    // had, the user taps the ad on screen (the delegate may refuse) or is
    // done with what the tap showed, or the ad expires (its screen leaves
    // first).
    void ReceiveAd();
    void FailToReceiveAd(const NSError& error);
    void BeginAction(bool willLeaveApplication);
    void FinishAction();
    void Unload();

    // Every interstitial alive, oldest first.
    static std::vector<ADInterstitialAd*> GetLiveAds();

private:
    ADInterstitialAdDelegate* m_Delegate = nullptr;
    bool m_Loaded = false;
    bool m_ActionInProgress = false;
    std::unique_ptr<UIView> m_ScreenView;
    std::unique_ptr<UIViewController> m_Screen;
};

// Full-screen interstitials: the record behind a managed ADInterstitialAd
// and its delegate. The player pauses while the ad is presented and resumes
// when it unloads.
#include "PlatformDependent/iPhonePlayer/iPhoneAds.h"

#include "Platform/iad/ADInterstitialAd.h"
#include "Platform/uikit/UIView.h"
#include "PlatformDependent/iPhonePlayer/PauseHost.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAdsError.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <memory>

namespace
{
// Unlike the banner's delegate, this one leaves the player alone when an action begins or ends,
// because the pause runs from InterstitialPresent until the ad unloads.
class iPhoneADInterstitialAdDelegate final : public ADInterstitialAdDelegate
{
public:
    const iPhoneADError* GetError() const { return m_Error.Get(); }
    void ResetError() { m_Error.Reset(); }

    void InterstitialAdDidLoad(ADInterstitialAd*) override { ResetError(); }
    void InterstitialAdDidUnload(ADInterstitialAd*) override { PauseHost(false); }
    void InterstitialAdDidFailWithError(ADInterstitialAd*, const NSError& error) override { m_Error.Store(error); }
    bool InterstitialAdActionShouldBegin(ADInterstitialAd*, bool) override { return true; }
    void InterstitialAdActionDidFinish(ADInterstitialAd*) override {}

private:
    AdErrorRecord m_Error;
};

// Takes the first window's root view controller; the result is null when there is no window.
UIViewController* RootViewController()
{
    const std::vector<UIWindow*>& windows = UIWindow::GetWindows();
    return windows.empty() ? nullptr : windows[0]->GetRootViewController();
}
} // namespace

// The ad and its delegate are created together, so both are set or both are null. Only
// InterstitialPresent sets the presented flag.
struct iPhoneADInterstitialAd
{
    std::unique_ptr<ADInterstitialAd> ad;
    std::unique_ptr<iPhoneADInterstitialAdDelegate> delegate;
    bool presented = false;
};

iPhoneADInterstitialAd* InterstitialInitWrapper()
{
    iPhoneADInterstitialAd* record = new iPhoneADInterstitialAd();
    if (ADInterstitialAd::IsAvailable())
    {
        record->ad.reset(new ADInterstitialAd());
        record->delegate.reset(new iPhoneADInterstitialAdDelegate());
        record->ad->SetDelegate(record->delegate.get());
    }
    return record;
}

void InterstitialDestroy(iPhoneADInterstitialAd* record)
{
    if (record == nullptr)
        return;
    // The ad lets go of the delegate first, so it holds no pointer to a freed object while it is
    // being destroyed.
    if (record->ad != nullptr)
        record->ad->SetDelegate(nullptr);
    record->delegate.reset();
    record->ad.reset();
    delete record;
}

bool InterstitialGetLoaded(const iPhoneADInterstitialAd* record)
{
    return record->ad != nullptr && record->ad->IsLoaded();
}

bool InterstitialGetVisible(const iPhoneADInterstitialAd* record)
{
    // Both conditions are needed: once the ad is no longer loaded the answer is false, although
    // the presented flag stays set.
    return InterstitialGetLoaded(record) && record->presented;
}

bool InterstitialGetActionInProgress(const iPhoneADInterstitialAd* record)
{
    return record->ad != nullptr && record->ad->IsActionInProgress();
}

void InterstitialCancelAction(iPhoneADInterstitialAd* record)
{
    if (record->ad != nullptr)
        record->ad->CancelAction();
}

const iPhoneADError* InterstitialGetError(const iPhoneADInterstitialAd* record)
{
    // The pointer is good until the next load succeeds or fails, or until InterstitialDestroy.
    return record->delegate != nullptr ? record->delegate->GetError() : nullptr;
}

bool InterstitialPresent(iPhoneADInterstitialAd* record)
{
    // This also covers a record without an ad, so record->ad can be used below without another
    // null test.
    if (!InterstitialGetLoaded(record))
        return false;
    // A second call while the ad is showing ends here, without another pause or presentation.
    if (InterstitialGetVisible(record))
        return true;
    UIViewController* root = RootViewController();
    if (root == nullptr)
    {
        // Nothing could show it, and nothing would ever resume the player.
        ErrorString("ADInterstitialAd: the application has no root view controller; the ad is not presented");
        return false;
    }
    // The pause comes first, so an unload reported as early as during the presentation still
    // resumes the player after it was paused.
    PauseHost(true);
    record->ad->PresentFromViewController(root);
    record->presented = true;
    return true;
}

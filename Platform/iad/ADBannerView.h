#pragma once
// Our simulated iAd banner in place of the system's: a view that holds an ad
// once one arrives, sized by its content-size identifier. It draws nothing;
// its ads, their failures and the user's taps come from the scripted `ad
// banner` lines (AdLines.h), which reach every banner alive. The class exists
// when the device profile says "iAd": true on a system from 4.0. Main thread
// only.

#include "Platform/uikit/NSError.h"
#include "Platform/uikit/UIView.h"

#include <string>
#include <vector>

extern const char* const ADErrorDomain;

// The system's content-size identifiers, or null where the system has none
// (as weak-linked constants are): Portrait and Landscape from 4.2, 320x50 and
// 480x32 from 4.0; none without the banner class.
const char* ADBannerContentSizeIdentifierPortrait();
const char* ADBannerContentSizeIdentifierLandscape();
const char* ADBannerContentSizeIdentifier320x50();
const char* ADBannerContentSizeIdentifier480x32();

class ADBannerView;

// What a banner tells its delegate, on the main thread.
class ADBannerViewDelegate
{
public:
    virtual void BannerViewDidLoadAd(ADBannerView* banner) = 0;
    virtual void BannerViewDidFailToReceiveAdWithError(ADBannerView* banner, const NSError& error) = 0;
    // False keeps the action from starting.
    virtual bool BannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) = 0;
    virtual void BannerViewActionDidFinish(ADBannerView* banner) = 0;

protected:
    ~ADBannerViewDelegate() = default;
};

class ADBannerView : public UIView
{
public:
    // Whether the system has the class.
    static bool IsAvailable();
    // The banner size for the identifier: portrait ones 320 x 50 on a phone
    // and 768 x 66 on a pad, landscape ones 480 x 32 and 1024 x 66; (0, 0)
    // for any other text. [Units: points]
    static CGSize SizeFromBannerContentSizeIdentifier(const std::string& identifier);

    // The frame's origin is kept; its size is the current identifier's
    // (portrait at first).
    explicit ADBannerView(const CGRect& frame);
    ~ADBannerView() override;

    ADBannerViewDelegate* GetDelegate() const { return m_Delegate; }
    void SetDelegate(ADBannerViewDelegate* delegate) { m_Delegate = delegate; }

    // The view's frame in its superview's points (no transform).
    CGRect GetFrame() const;
    void SetFrame(const CGRect& frame);

    bool IsBannerLoaded() const { return m_Loaded; }
    bool IsBannerViewActionInProgress() const { return m_ActionInProgress; }
    // Ends the action in progress; the delegate hears that it finished.
    void CancelBannerViewAction();

    // The identifier the banner shows its ad at; setting one resizes the
    // view. An identifier the system does not know is logged and ignored.
    const std::string& GetCurrentContentSizeIdentifier() const { return m_CurrentIdentifier; }
    void SetCurrentContentSizeIdentifier(const std::string& identifier);
    // The identifiers the banner may take (the system's portrait and
    // landscape ones at first), without repeats.
    const std::vector<std::string>& GetRequiredContentSizeIdentifiers() const { return m_RequiredIdentifiers; }
    void SetRequiredContentSizeIdentifiers(const std::vector<std::string>& identifiers);

    // A loaded banner covers what lies below it; the tap itself comes as an
    // `ad banner action` line.
    bool TakesTouches() const override { return m_Loaded; }

    // The scripted ad network (AdLines.h): an ad arrives, none could be had,
    // the user taps the loaded ad (the delegate may refuse), or is done with
    // what the tap showed.
    void ReceiveAd();
    void FailToReceiveAd(const NSError& error);
    void BeginAction(bool willLeaveApplication);
    void FinishAction();

    // Every banner alive, oldest first.
    static std::vector<ADBannerView*> GetLiveBanners();

private:
    ADBannerViewDelegate* m_Delegate = nullptr;
    bool m_Loaded = false;
    bool m_ActionInProgress = false;
    std::string m_CurrentIdentifier;
    std::vector<std::string> m_RequiredIdentifiers;
};

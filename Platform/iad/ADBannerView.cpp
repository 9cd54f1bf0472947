/*
 * Keeps a registry of banners and turns content-size identifiers into view sizes. The simulated
 * device decides which identifiers exist, and every size goes through
 * SizeFromBannerContentSizeIdentifier, whose zero width marks an unknown identifier for the
 * setters. Scripted events then move two flags, loaded and action in progress, and tell the
 * delegate after the flag has changed. An action runs from BeginAction to FinishAction, and a
 * second call of either changes nothing.
 */
#include "Platform/iad/ADBannerView.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/VersionCompare.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

const char* const ADErrorDomain = "ADErrorDomain";

namespace
{
// Returned by reference, so the constructor and destructor edit the one list that GetLiveBanners
// copies.
std::vector<ADBannerView*>& LiveBanners()
{
    static std::vector<ADBannerView*> banners;
    return banners;
}

bool SystemFrom(const char* version)
{
    return CompareVersionNumbers(GetSimulatedDevice().systemVersion.c_str(), version) >= 0;
}

// The null test comes first because comparing a std::string with a null pointer is undefined, and
// identifiers are null on systems that lack them.
bool Is(const std::string& identifier, const char* known)
{
    return known != nullptr && identifier == known;
}

// Prefers the newer name: a 4.2 system gives the Portrait identifier, 4.1 falls back to 320x50,
// and without the banner class the result is null.
const char* PortraitIdentifier()
{
    return ADBannerContentSizeIdentifierPortrait() != nullptr ? ADBannerContentSizeIdentifierPortrait()
                                                              : ADBannerContentSizeIdentifier320x50();
}

const char* LandscapeIdentifier()
{
    return ADBannerContentSizeIdentifierLandscape() != nullptr ? ADBannerContentSizeIdentifierLandscape()
                                                               : ADBannerContentSizeIdentifier480x32();
}
} // namespace

const char* ADBannerContentSizeIdentifierPortrait()
{
    return ADBannerView::IsAvailable() && SystemFrom("4.2") ? "ADBannerContentSizeIdentifierPortrait" : nullptr;
}

const char* ADBannerContentSizeIdentifierLandscape()
{
    return ADBannerView::IsAvailable() && SystemFrom("4.2") ? "ADBannerContentSizeIdentifierLandscape" : nullptr;
}

const char* ADBannerContentSizeIdentifier320x50()
{
    return ADBannerView::IsAvailable() ? "ADBannerContentSizeIdentifier320x50" : nullptr;
}

const char* ADBannerContentSizeIdentifier480x32()
{
    return ADBannerView::IsAvailable() ? "ADBannerContentSizeIdentifier480x32" : nullptr;
}

bool ADBannerView::IsAvailable()
{
    return GetSimulatedDevice().iAd && SystemFrom("4.0");
}

// Names are matched in pairs, so on a 4.2 system the old 320x50 name still works, and on a pad it
// gives 768 x 66 despite its text. Unmatched text leaves the size as CGSize starts, which callers
// read as zero width.
CGSize ADBannerView::SizeFromBannerContentSizeIdentifier(const std::string& identifier)
{
    const bool pad = GetSimulatedDevice().idiom == kUIUserInterfaceIdiomPad;
    CGSize size;
    if (Is(identifier, ADBannerContentSizeIdentifierPortrait()) || Is(identifier, ADBannerContentSizeIdentifier320x50()))
    {
        size.width = pad ? 768.0f : 320.0f;
        size.height = pad ? 66.0f : 50.0f;
    }
    else if (Is(identifier, ADBannerContentSizeIdentifierLandscape()) ||
             Is(identifier, ADBannerContentSizeIdentifier480x32()))
    {
        size.width = pad ? 1024.0f : 480.0f;
        size.height = pad ? 66.0f : 32.0f;
    }
    return size;
}

ADBannerView::ADBannerView(const CGRect& frame) : UIView(frame)
{
    // Without the banner class both identifiers are null and must not reach a std::string; the
    // current identifier then stays empty and the required list has no entries.
    if (PortraitIdentifier() != nullptr)
    {
        m_CurrentIdentifier = PortraitIdentifier();
        m_RequiredIdentifiers = {PortraitIdentifier(), LandscapeIdentifier()};
    }
    CGRect sized = frame;
    sized.size = SizeFromBannerContentSizeIdentifier(m_CurrentIdentifier);
    SetFrame(sized);
    LiveBanners().push_back(this);
}

ADBannerView::~ADBannerView()
{
    std::vector<ADBannerView*>& banners = LiveBanners();
    // Takes this banner out while keeping the others in order of creation.
    banners.erase(std::remove(banners.begin(), banners.end(), this), banners.end());
}

CGRect ADBannerView::GetFrame() const
{
    // The frame is not stored: it is worked out from the center and the bounds, the reverse of
    // SetFrame.
    const CGSize& size = GetBounds().size;
    return CGRectMake(GetCenter().x - size.width / 2, GetCenter().y - size.height / 2, size.width, size.height);
}

void ADBannerView::SetFrame(const CGRect& frame)
{
    // A frame at (10, 20) of 320 x 50 becomes bounds of 320 x 50 at zero and a center of (170,
    // 45); GetFrame subtracts the half sizes and gives (10, 20) back.
    SetBounds(CGRectMake(0.0f, 0.0f, frame.size.width, frame.size.height));
    SetCenter(CGPoint{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
}

void ADBannerView::CancelBannerViewAction()
{
    FinishAction();
}

void ADBannerView::SetCurrentContentSizeIdentifier(const std::string& identifier)
{
    const CGSize size = SizeFromBannerContentSizeIdentifier(identifier);
    if (size.width == 0.0f)
    {
        WarningString("ADBannerView: '" + identifier + "' is not a content-size identifier of this system; ignored");
        return;
    }
    m_CurrentIdentifier = identifier;
    // The frame is read before the resize so that the top left corner stays put. Changing the
    // bounds alone would grow or shrink the banner around its center.
    CGRect frame = GetFrame();
    frame.size = size;
    SetFrame(frame);
}

void ADBannerView::SetRequiredContentSizeIdentifiers(const std::vector<std::string>& identifiers)
{
    // The old list is dropped even if no new entry is accepted. The first of several equal
    // identifiers keeps its place.
    m_RequiredIdentifiers.clear();
    for (const std::string& identifier : identifiers)
    {
        if (SizeFromBannerContentSizeIdentifier(identifier).width == 0.0f)
            WarningString("ADBannerView: '" + identifier + "' is not a content-size identifier of this system; left out");
        else if (std::find(m_RequiredIdentifiers.begin(), m_RequiredIdentifiers.end(), identifier) ==
                 m_RequiredIdentifiers.end())
            m_RequiredIdentifiers.push_back(identifier);
    }
}

void ADBannerView::ReceiveAd()
{
    m_Loaded = true;
    // The delegate call comes last, since a delegate may destroy the banner.
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewDidLoadAd(this);
}

void ADBannerView::FailToReceiveAd(const NSError& error)
{
    m_Loaded = false;
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewDidFailToReceiveAdWithError(this, error);
}

void ADBannerView::BeginAction(bool willLeaveApplication)
{
    // Only a banner the user sees with an ad in it can be tapped.
    if (!m_Loaded || IsHidden() || m_ActionInProgress)
        return;
    if (m_Delegate != nullptr && !m_Delegate->BannerViewActionShouldBegin(this, willLeaveApplication))
        return;
    m_ActionInProgress = true;
}

void ADBannerView::FinishAction()
{
    if (!m_ActionInProgress)
        return;
    // Cleared before the delegate hears of it, so a delegate that cancels from its callback does
    // not cause a second notice.
    m_ActionInProgress = false;
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewActionDidFinish(this);
}

std::vector<ADBannerView*> ADBannerView::GetLiveBanners()
{
    // Returns a copy, so callers can loop over it while delegates create or destroy banners; its
    // pointers may go stale meanwhile.
    return LiveBanners();
}

#pragma once
// The native side of the managed ADBannerView and ADInterstitialAd: banners
// over the GL view that follow the screen's orientation, and full-screen
// interstitials that pause the player while they cover the game. Each entry
// is what "OrrexEngine.ADBannerView::NAME" or "OrrexEngine.ADInterstitialAd::
// NAME" forwards to. Without the system's ad classes every entry is inert
// (false, 0, (0, 0), null). Main thread only.

#include "Platform/uikit/CGGeometry.h"

#include <string>
#include <vector>

// A delegate's last load failure; the binding makes it a managed ADError
// (m_Code, m_Description, m_Reason). Texts are UTF-8, empty when absent.
struct iPhoneADError
{
    int code = 0;
    std::string description;
    std::string reason;
};

// Size identifier codes: 1 portrait, 2 landscape; any other code stands for
// none.
enum ADSizeIdentifierCode
{
    kADSizeIdentifierNone = 0,
    kADSizeIdentifierPortrait = 1,
    kADSizeIdentifierLandscape = 2,
};

// Auto positions: where the banner stays as the screen turns.
enum ADBannerAutoPosition
{
    kADBannerPositionNone = 0,
    // Below the status bar.
    kADBannerPositionTop = 1,
    kADBannerPositionBottom = 2,
};

// The system's identifier a code stands for (null for none), and back (0 for
// a text that is neither chosen identifier). The pair is chosen on first use
// from what the system offers.
const char* SizeIdentifierForCode(int code);
int CodeForSizeIdentifier(const std::string& identifier);
// Forgets the chosen pair (tests that change the device).
void ResetSizeIdentifiersForTests();

struct iPhoneADBannerView;

// ADBannerView. InitWrapper makes the record (and, when the system has the
// class, a hidden banner view); Destroy frees it and everything it holds.
iPhoneADBannerView* BannerInitWrapper();
void BannerDestroy(iPhoneADBannerView* banner);
void BannerShow(iPhoneADBannerView* banner);
void BannerHide(iPhoneADBannerView* banner);
bool BannerGetVisible(const iPhoneADBannerView* banner);
bool BannerGetLoaded(const iPhoneADBannerView* banner);
bool BannerGetActionInProgress(const iPhoneADBannerView* banner);
void BannerCancelAction(iPhoneADBannerView* banner);
// Null when the last load did not fail.
const iPhoneADError* BannerGetError(const iPhoneADBannerView* banner);
// The setters store the value, then lay the banners out again at once.
void BannerSetAutoSize(iPhoneADBannerView* banner, bool autoSize);
bool BannerGetAutoSize(const iPhoneADBannerView* banner);
void BannerSetAutoPosition(iPhoneADBannerView* banner, int position);
int BannerGetAutoPosition(const iPhoneADBannerView* banner);
// A code that stands for none leaves the identifier as it is.
void BannerSetCurrentSizeIdentifier(iPhoneADBannerView* banner, int code);
int BannerGetCurrentSizeIdentifier(const iPhoneADBannerView* banner);
// Codes that stand for none, and identifiers that are neither chosen one,
// are left out.
void BannerSetRequiredSizeIdentifiers(iPhoneADBannerView* banner, const std::vector<int>& codes);
std::vector<int> BannerGetRequiredSizeIdentifiers(const iPhoneADBannerView* banner);
// The view frame's origin; the size is kept. [Units: points]
void BannerSetPosition(iPhoneADBannerView* banner, const CGPoint& position);
CGPoint BannerGetPosition(const iPhoneADBannerView* banner);
// The banner size for the code; (0, 0) without the banner class. [Units:
// points]
CGSize BannerGetSizeFromSizeIdentifier(int code);

struct iPhoneADInterstitialAd;

// ADInterstitialAd. InitWrapper makes the record (and, when the system has
// the class, an ad that starts loading).
iPhoneADInterstitialAd* InterstitialInitWrapper();
void InterstitialDestroy(iPhoneADInterstitialAd* ad);
bool InterstitialGetLoaded(const iPhoneADInterstitialAd* ad);
// Loaded and presented; the presented flag stays set once the ad has been
// shown.
bool InterstitialGetVisible(const iPhoneADInterstitialAd* ad);
bool InterstitialGetActionInProgress(const iPhoneADInterstitialAd* ad);
void InterstitialCancelAction(iPhoneADInterstitialAd* ad);
const iPhoneADError* InterstitialGetError(const iPhoneADInterstitialAd* ad);
// False while not loaded; true when already visible; otherwise pauses the
// player, presents the ad from the root view controller and answers true.
// The player resumes when the ad unloads. Without a root view controller
// nothing is paused or shown, and the answer is false (logged).
bool InterstitialPresent(iPhoneADInterstitialAd* ad);

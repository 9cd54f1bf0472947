// The `ad` lines: each reaches every ad of its kind alive when it is served.
#include "Platform/iad/AdLines.h"

#include "Platform/iad/ADBannerView.h"
#include "Platform/iad/ADInterstitialAd.h"

#include <algorithm>

namespace
{
NSError AdError(const ScriptedAdLine& line)
{
    NSError error;
    error.domain = ADErrorDomain;
    error.code = line.code;
    error.localizedDescription = line.description;
    error.localizedFailureReason = line.reason;
    return error;
}

template <typename Ad>
bool IsAlive(Ad* ad, const std::vector<Ad*>& live)
{
    return std::find(live.begin(), live.end(), ad) != live.end();
}

void ServeBanner(ADBannerView* banner, const ScriptedAdLine& line)
{
    switch (line.happening)
    {
    case ScriptedAdLine::kLoad:
        banner->ReceiveAd();
        break;
    case ScriptedAdLine::kFail:
        banner->FailToReceiveAd(AdError(line));
        break;
    case ScriptedAdLine::kAction:
        banner->BeginAction(line.leave);
        break;
    case ScriptedAdLine::kActionDone:
        banner->FinishAction();
        break;
    case ScriptedAdLine::kUnload:
        break;
    }
}

void ServeInterstitial(ADInterstitialAd* ad, const ScriptedAdLine& line)
{
    switch (line.happening)
    {
    case ScriptedAdLine::kLoad:
        ad->ReceiveAd();
        break;
    case ScriptedAdLine::kFail:
        ad->FailToReceiveAd(AdError(line));
        break;
    case ScriptedAdLine::kAction:
        ad->BeginAction(line.leave);
        break;
    case ScriptedAdLine::kActionDone:
        ad->FinishAction();
        break;
    case ScriptedAdLine::kUnload:
        ad->Unload();
        break;
    }
}
} // namespace

void ServeAdLine(const ScriptedAdLine& line)
{
    // A delegate may destroy ads: each is looked up again before it is served.
    if (line.kind == ScriptedAdLine::kBanner)
    {
        for (ADBannerView* banner : ADBannerView::GetLiveBanners())
        {
            if (IsAlive(banner, ADBannerView::GetLiveBanners()))
                ServeBanner(banner, line);
        }
        return;
    }
    for (ADInterstitialAd* ad : ADInterstitialAd::GetLiveAds())
    {
        if (IsAlive(ad, ADInterstitialAd::GetLiveAds()))
            ServeInterstitial(ad, line);
    }
}

ScriptedAdSink SimulatedAdSink()
{
    ScriptedAdSink sink;
    sink.serve = &ServeAdLine;
    return sink;
}

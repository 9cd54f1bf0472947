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

// Banners do not expire.
void Unload(ADBannerView*) {}
void Unload(ADInterstitialAd* ad)
{
    ad->Unload();
}

template <typename Ad>
void Serve(Ad* ad, const ScriptedAdLine& line)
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
        Unload(ad);
        break;
    }
}

// A delegate may destroy ads: each is looked up again before it is served.
template <typename Ad>
void ServeEach(std::vector<Ad*> (*live)(), const ScriptedAdLine& line)
{
    for (Ad* ad : live())
    {
        const std::vector<Ad*> now = live();
        if (std::find(now.begin(), now.end(), ad) != now.end())
            Serve(ad, line);
    }
}
} // namespace

void ServeAdLine(const ScriptedAdLine& line)
{
    if (line.kind == ScriptedAdLine::kBanner)
        ServeEach(&ADBannerView::GetLiveBanners, line);
    else
        ServeEach(&ADInterstitialAd::GetLiveAds, line);
}

ScriptedAdSink SimulatedAdSink()
{
    ScriptedAdSink sink;
    sink.serve = &ServeAdLine;
    return sink;
}

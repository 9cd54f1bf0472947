using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineDeviceWithoutAdsTests
{
    // The default phone, whose system has no iAd: every ad call is inert.
    public class WithoutAdsTests
    {
        [Test]
        public static void AdsAreInertAndHaveNoSizes()
        {
            Assert.AreEqual(Vector2.zero, ADBannerView.GetSizeFromSizeIdentifier(ADSizeIdentifier.Portrait));
            Assert.AreEqual(Vector2.zero, ADBannerView.GetSizeFromSizeIdentifier((ADSizeIdentifier)9));
            ADBannerView banner = new ADBannerView();
            banner.Show();
            Assert.IsFalse(banner.visible || banner.loaded, "no banner view");
            Assert.AreEqual(0, banner.requiredSizeIdentifiers.Length);
            Assert.AreEqual(null, banner.error);
            ADInterstitialAd ad = new ADInterstitialAd();
            ad.Present();
            Assert.IsFalse(ad.loaded || ad.visible, "no interstitial");
        }
    }
}

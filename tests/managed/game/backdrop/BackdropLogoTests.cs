using GameItemsTests;
using OrrexEngine;
using OrrexTesting;

namespace GameBackdropTests
{
    // The backdrop's logo on the device the test runs on.
    public class BackdropLogoTests
    {
        [Test]
        public static void TheLogoTakesItsSizeAndClipByScreenKind()
        {
            ItemScene.Settle();
            BackdropController backdrop = PhotoScene.Backdrop;
            int kind = ItemScene.Profile.screenKind;
            float[][] sizes = { new[] { 0.27f, 0.14f }, new[] { 0.21f, 0.09f }, new[] { 0.225f, 0.11f } };
            Assert.IsTrue(kind >= 0 && kind <= 2, "kind " + kind);
            Assert.IsTrue(Mathf.Abs(backdrop.logoSprite.width - sizes[kind][0]) < 1e-5f
                          && Mathf.Abs(backdrop.logoSprite.height - sizes[kind][1]) < 1e-5f,
                          "kind " + kind + ": the logo " + backdrop.logoSprite.width + " x " + backdrop.logoSprite.height);
            Assert.AreEqual(kind != 0, backdrop.logoAnim.renderer.enabled, "the animated logo on kind " + kind);
            if (kind != 0)
                Assert.AreEqual(kind == 1 ? GameNames.Clips.LogoSmall : GameNames.Clips.LogoLarge, backdrop.logoAnim.clip);
        }

    }
}

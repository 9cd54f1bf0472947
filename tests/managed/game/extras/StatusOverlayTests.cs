using OrrexEngine;
using OrrexTesting;
using GamePlayTests;

namespace GameExtrasTests
{
    // The ExtrasChecks overlay, shown over a backdrop controller and a photo
    // importer that are switched off (only their fields are read).
    public class StatusOverlayTests
    {
        [Test]
        public static void HiddenItReadsNothingAndShownItReadsItsReferences()
        {
            StatusOverlay overlay = Play.Find<StatusOverlay>("StatusOverlay");
            Assert.IsTrue(overlay.visible && overlay.watched != null && overlay.importer != null, "shown over its two references");
            Play.Near(new Vector3(5f, 4.5f, 0f), new Vector3(overlay.area.x, overlay.area.y, 0f), 0f, "the area's corner");
            Play.Near(new Vector3(330f, 500f, 0f), new Vector3(overlay.area.width, overlay.area.height, 0f), 0f, "its size");
            BackdropController watched = overlay.watched;
            PhotoImporter importer = overlay.importer;
            try
            {
                overlay.watched = null;
                overlay.importer = null;
                overlay.visible = false;
                string[] hidden = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(3));
                Assert.AreEqual(0, Play.Count(hidden, "NullReferenceException"), "hidden: no reference read");
                overlay.visible = true;
                string[] shown = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(1));
                Assert.IsTrue(Play.Count(shown, "NullReferenceException") > 0, "shown: the references are read");
            }
            finally
            {
                overlay.watched = watched;
                overlay.importer = importer;
                overlay.visible = true;
            }
            string[] fine = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(2));
            Assert.AreEqual(0, Play.Count(fine, "Exception"), "shown over its references: no fault");
        }
    }
}

using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePermissionTests
{
    // The permission prompt on a 480 x 320 screen (wide-phone.json), where
    // the dialog fits and waits for an answer.
    public class PermissionWideScreenTests
    {
        [Test]
        public static void WhileARequestIsPendingOnlyTheDialogGetsGUIEvents()
        {
            Assert.AreEqual("480 x 320", Screen.width + " x " + Screen.height, "the wide phone's screen");
            GUICounter counter = new GameObject("Counter", typeof(GUICounter)).GetComponent<GUICounter>();
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(counter.events > 0, "the GUI runs before the request");

            AsyncOperation request = Application.RequestUserAuthorization(4);
            NativeFixtures.PlayFrames(1);
            int pending = counter.events;
            string log = PermissionScripts.Messages(NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(3)));
            Assert.AreEqual("", log, "the dialog fits");
            Assert.AreEqual(pending, counter.events, "no GUI events for other scripts while the dialog shows");
            Assert.IsFalse(request.isDone, "still pending");

            // Another script answers while the dialog runs.
            Application.ReplyToUserAuthorizationRequest(true);
            Assert.IsTrue(request.isDone, "answered");
            Assert.IsTrue(Application.HasUserAuthorization(4), "granted");
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(counter.events > pending, "the GUI goes to the other scripts again");
            Assert.AreEqual(0, Array.FindAll(Resources.FindObjectsOfTypeAll(typeof(GameObject)),
                                             o => o.name == "UserAuthorizationDialog").Length,
                            "the dialog object is gone after the frame");
            Object.DestroyImmediate(counter.gameObject);
        }
    }
}

using OrrexEngine;
using OrrexEngine.SocialPlatforms;
using OrrexTesting;

namespace OrrexEngineSocialTests
{
    // Game Center through Social on a device without GameKit
    // (nogamekit.json): everything answers at once and nothing is sent.
    public static class NoGameKitTests
    {
        [Test]
        public static void AuthenticationFailsWithinTheCallAndRequestsAnswerEmpty()
        {
            bool? authenticated = null;
            Social.localUser.Authenticate(ok => authenticated = ok);
            Assert.AreEqual(false, authenticated, "false within the call");
            Assert.AreEqual("", Social.localUser.id);
            Assert.AreEqual("", Social.localUser.userName);
            Assert.IsFalse(Social.localUser.authenticated, "not authenticated");

            bool? reported = null;
            IAchievement[] achievements = null;
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                Social.ReportScore(5, "hi", ok => reported = ok);
                Social.LoadAchievements(all => achievements = all);
            });
            Assert.AreEqual(false, reported, "false at once");
            Assert.AreEqual(0, achievements.Length);
            Assert.AreEqual(2, log.Length, string.Join("\n", log));
            Assert.IsTrue(Platform.Logged(log, Platform.Info, Platform.AuthenticateFirst), string.Join("\n", log));
            // Nothing was queued for later frames.
            reported = null;
            NativeFixtures.PlayFrames(3);
            Assert.AreEqual(null, reported);
        }
    }
}

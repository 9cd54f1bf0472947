using System;
using System.Linq;
using OrrexEngine;
using OrrexEngine.SocialPlatforms;
using OrrexEngine.SocialPlatforms.Impl;
using OrrexTesting;

namespace OrrexEngineSocialTests
{
    // The local platform's sample data and what it keeps of reports. Its
    // local user is shared by every instance, so the tests run in order on
    // one platform, and give Game Center back at the end.
    public static class LocalPlatformTests
    {
        private static readonly LocalPlatform s_Platform = new LocalPlatform();

        private static T[] Load<T>(Action<Action<T[]>> request)
        {
            T[] result = null;
            request(all => result = all);
            return result;
        }

        [Test]
        public static void ARequestBeforeAuthenticatingIsLoggedAsAnErrorAndNotAnswered()
        {
            Social.Active = s_Platform;
            bool called = false;
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                Social.LoadAchievements(all => called = true);
                Social.ReportProgress("Achievement01", 10, ok => called = true);
                Assert.IsFalse(Social.CreateLeaderboard().loading, "not loading");
            });
            Assert.IsFalse(called, "no callback");
            Assert.AreEqual(3, log.Length, string.Join("\n", log));
            Assert.IsTrue(log.All(entry => entry.StartsWith(Platform.Error + "|") && entry.EndsWith(Platform.AuthenticateFirst)),
                          string.Join("\n", log));
        }

        [Test]
        public static void AuthenticatingGivesTheSampleUserAndItsCheckeredImage()
        {
            bool? authenticated = null;
            Social.localUser.Authenticate(ok => authenticated = ok);
            Assert.AreEqual(true, authenticated);
            ILocalUser user = Social.localUser;
            Assert.IsTrue(user.authenticated && !user.underage, "authenticated, not under age");
            Texture2D image = user.image;
            Assert.AreEqual(32, image.width);
            Assert.AreEqual(32, image.height);
            // White where x AND y has a bit set, else grey (128 of 255 once stored).
            var pixels = new[] { new { x = 3, y = 1, grey = false }, new { x = 2, y = 1, grey = true },
                                 new { x = 0, y = 5, grey = true }, new { x = 31, y = 31, grey = false } };
            foreach (var p in pixels)
            {
                Color color = image.GetPixel(p.x, p.y);
                float expected = p.grey ? 0.5f : 1f;
                Assert.IsTrue(Math.Abs(color.r - expected) < 0.01f && Math.Abs(color.b - expected) < 0.01f && color.a == 1f,
                              p.x + "," + p.y + ": " + color);
            }
            bool? friends = null;
            user.LoadFriends(ok => friends = ok);
            Assert.AreEqual(true, friends);
            Assert.AreEqual(3, user.friends.Length);
        }

        [Test]
        public static void AReportedScoreRanksAmongTheSamplesByValue()
        {
            bool? reported = null;
            Social.ReportScore(100, "Leaderboard01", ok => reported = ok);
            Assert.AreEqual(true, reported);
            ILeaderboard board = Social.CreateLeaderboard();
            board.id = "Leaderboard01";
            bool? loaded = null;
            board.LoadScores(ok => loaded = ok);
            Assert.AreEqual(true, loaded);
            Assert.AreEqual(5, board.scores.Length);
            Assert.AreEqual(5u, board.maxRange);
            // The array keeps its order; the ranks follow the values.
            long[] values = board.scores.Select(s => s.value).ToArray();
            Assert.AreEqual("300,255,55,10,100", string.Join(",", values.Select(v => v.ToString()).ToArray()));
            Assert.AreEqual("1,2,4,5,3", string.Join(",", board.scores.Select(s => s.rank.ToString()).ToArray()));
            Assert.AreEqual(Social.localUser.id, board.localUserScore.userID);
            Assert.AreEqual(100L, board.localUserScore.value);
            Assert.IsFalse(board.loading, "not loading, and no recursion");

            string[] log = NativeFixtures.CaptureLog(() =>
            {
                Social.ReportScore(1, "nowhere", ok => reported = ok);
                Assert.AreEqual(0, Load<IScore>(callback => Social.LoadScores("nowhere", callback)).Length);
            });
            Assert.AreEqual(false, reported);
            Assert.AreEqual(2, log.Count(entry => entry.StartsWith(Platform.Error + "|")), string.Join("\n", log));
        }

        [Test]
        public static void ProgressCompletesAtOneHundredAndALowerReportAddsAnEntry()
        {
            var cases = new[]
            {
                new { id = "Achievement01", progress = 100.0, answer = true, count = 1, completed = true },
                new { id = "Achievement01", progress = 50.0, answer = true, count = 2, completed = false },
                new { id = "Achievement02", progress = 99.9, answer = true, count = 3, completed = false },
                new { id = "Achievement02", progress = 99.95, answer = true, count = 3, completed = false },
                new { id = "Unknown", progress = 10.0, answer = false, count = 3, completed = false },
            };
            foreach (var c in cases)
            {
                bool? answer = null;
                string[] log = NativeFixtures.CaptureLog(() => Social.ReportProgress(c.id, c.progress, ok => answer = ok));
                Assert.AreEqual(c.answer, answer, c.id + " " + c.progress);
                Assert.AreEqual(c.answer ? 0 : 1, log.Length, string.Join("\n", log));
                IAchievement[] achievements = Load<IAchievement>(callback => Social.LoadAchievements(callback));
                Assert.AreEqual(c.count, achievements.Length, c.id + " " + c.progress);
                if (c.answer)
                {
                    IAchievement last = achievements.Last(a => a.id == c.id);
                    Assert.AreEqual(c.progress, last.percentCompleted);
                    Assert.AreEqual(c.completed, last.completed, c.id + " " + c.progress);
                }
            }
            IAchievement first = Load<IAchievement>(callback => Social.LoadAchievements(callback))[0];
            Assert.AreEqual(100.0, first.percentCompleted);
            Assert.IsTrue(first.completed, "the completed one unchanged");
        }

        [Test]
        public static void AuthenticatingAgainDoublesEverySampleList()
        {
            Assert.AreEqual(3, Load<IAchievementDescription>(callback => Social.LoadAchievementDescriptions(callback)).Length);
            Assert.AreEqual(1, Load<IUserProfile>(callback => Social.LoadUsers(new[] { "1001" }, callback)).Length);
            Social.localUser.Authenticate(null);
            Assert.AreEqual(6, Load<IAchievementDescription>(callback => Social.LoadAchievementDescriptions(callback)).Length);
            Assert.AreEqual(2, Load<IUserProfile>(callback => Social.LoadUsers(new[] { "1001" }, callback)).Length);
            bool? friends = null;
            Social.localUser.LoadFriends(ok => friends = ok);
            Assert.AreEqual(true, friends);
            Assert.AreEqual(6, Social.localUser.friends.Length);
            Assert.Throws<InvalidCastException>(() => s_Platform.Authenticate(new UserProfileUser(), null));
            Social.Active = null;
        }

        private sealed class UserProfileUser : UserProfile, ILocalUser
        {
            public void Authenticate(Action<bool> callback) { }
            public void LoadFriends(Action<bool> callback) { }
            public IUserProfile[] friends { get { return new IUserProfile[0]; } }
            public bool authenticated { get { return false; } }
            public bool underage { get { return false; } }
        }
    }
}

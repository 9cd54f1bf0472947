using System;
using OrrexEngine;
using OrrexEngine.SocialPlatforms;
using OrrexEngine.SocialPlatforms.GameCenter;
using OrrexEngine.SocialPlatforms.Impl;
using OrrexTesting;

namespace OrrexEngineSocialTests
{
    // The data classes as platforms make them, and the records the native
    // service hands over.
    public static class SocialDataModelTests
    {
        [Test]
        public static void TheConstructorsFillTheirDefaults()
        {
            UserProfile named = new UserProfile("n", "id", true);
            Assert.AreEqual(UserState.Offline, named.state);
            Assert.AreEqual(3, (int)named.state);
            Assert.AreEqual(0, named.image.width, "a 0 x 0 image");
            Assert.AreEqual(0, named.image.height, "a 0 x 0 image");
            Assert.AreEqual("id - n - True - Offline", named.ToString());
            UserProfile unnamed = new UserProfile();
            Assert.AreEqual(32, unnamed.image.width, "a 32 x 32 image");
            Assert.AreEqual(32, unnamed.image.height, "a 32 x 32 image");
            Assert.IsFalse(unnamed.isFriend, "not a friend");

            Achievement achievement = new Achievement("a", 5);
            Assert.AreEqual(DateTime.MinValue, achievement.lastReportedDate);
            Assert.IsFalse(achievement.completed || achievement.hidden, "neither completed nor hidden");
            Assert.AreEqual(5.0, achievement.percentCompleted);

            DateTime before = DateTime.Now;
            Score score = new Score("b", 7);
            Assert.AreEqual(-1, score.rank);
            Assert.AreEqual("", score.formattedValue);
            Assert.IsTrue(score.date >= before && score.date <= DateTime.Now, "dated now");
            Assert.AreEqual(unnamed.id, score.userID, "the default ID of a profile");
            Assert.IsTrue(new Score().leaderboardID != new Leaderboard().id, "a board text of its own");

            Leaderboard board = new Leaderboard();
            Assert.AreEqual(1, board.range.from);
            Assert.AreEqual(10, board.range.count);
            Assert.AreEqual(UserScope.Global, board.userScope);
            Assert.AreEqual(TimeScope.AllTime, board.timeScope);
            Assert.AreEqual(0, board.scores.Length);
            Assert.AreEqual(0, board.GetUserFilter().Length);
            Assert.AreEqual(0u, board.maxRange);
            Assert.AreEqual(0L, board.localUserScore.value);
            Assert.AreEqual(board.id, board.localUserScore.leaderboardID);
            Assert.IsTrue(board.ToString().Contains("Scores: '0'"), board.ToString());
            Assert.IsTrue(board.ToString().EndsWith("UserFilter: '0"), board.ToString());
        }

        [Test]
        public static void RecordsConvertWithTheirDatesFlagsAndWholeValues()
        {
            Achievement undated = new GcAchievementData { identifier = "x", percentCompleted = 40, completed = 0, hidden = 2 }
                .ToAchievement();
            Assert.AreEqual(new DateTime(1970, 1, 1, 0, 0, 0), undated.lastReportedDate);
            Assert.IsFalse(undated.completed, "0 is not completed");
            Assert.IsTrue(undated.hidden, "non-zero is hidden");

            Score large = new GcScoreData { category = "hi", value = 1L << 40, date = 1300000000, formattedValue = "big",
                                            playerID = "p", rank = 3 }.ToScore();
            Assert.AreEqual(1L << 40, large.value);
            Assert.AreEqual(new DateTime(2011, 3, 13, 7, 6, 40), large.date);
            Assert.AreEqual("p", large.userID);
            Assert.AreEqual(3, large.rank);

            var friends = new[] { new { flag = 1, friend = true }, new { flag = 0, friend = false }, new { flag = 2, friend = false } };
            foreach (var c in friends)
            {
                UserProfile user = new GcUserProfileData { userName = "u", userID = "i", isFriend = c.flag }.ToUserProfile();
                Assert.AreEqual(c.friend, user.isFriend, "isFriend " + c.flag);
                Assert.AreEqual(UserState.Offline, user.state);
            }

            AchievementDescription description = new GcAchievementDescriptionData { identifier = "d", title = "T", hidden = 1, points = 7 }
                .ToAchievementDescription();
            Assert.IsTrue(description.hidden, "hidden");
            Assert.AreEqual(7, description.points);
        }

        [Test]
        public static void AUserRecordOutsideItsArrayIsLoggedAndNotStored()
        {
            UserProfile[] users = new UserProfile[1];
            GcUserProfileData data = new GcUserProfileData { userName = "u", userID = "i" };
            foreach (int index in new[] { -1, 1 })
            {
                string[] log = NativeFixtures.CaptureLog(() => data.AddToArray(ref users, index));
                Assert.AreEqual(1, log.Length, "logged once for " + index);
                Assert.IsTrue(log[0].StartsWith(Platform.Info + "|"), log[0]);
            }
            Assert.AreEqual(null, users[0]);
            UserProfile[] none = null;
            NativeFixtures.CaptureLog(() => data.AddToArray(ref none, 0));
            data.AddToArray(ref users, 0);
            Assert.AreEqual("i", users[0].id);
        }
    }
}

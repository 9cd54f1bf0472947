using System;
using System.Collections;
using System.Collections.Generic;
using OrrexEngine;
using OrrexEngine.SocialPlatforms;
using OrrexEngine.SocialPlatforms.GameCenter;
using OrrexEngine.SocialPlatforms.Impl;
using OrrexTesting;

namespace OrrexEngineSocialTests
{
    // Game Center through Social on a device whose kit (gamekit.json) has
    // Ann (G:1), Bo (G:2), the board "hi" with Bo's 30 and the achievement
    // "first" at 60; its completions run on the main thread. The kit keeps
    // what the tests report, so they run in this order.
    public static class GameCenterPlatformTests
    {
        private sealed class OtherBoard : ILeaderboard
        {
            public void SetUserFilter(string[] userIDs) { }
            public void LoadScores(Action<bool> callback) { }
            public bool loading { get { return false; } }
            public string id { get; set; }
            public UserScope userScope { get; set; }
            public OrrexEngine.SocialPlatforms.Range range { get; set; }
            public TimeScope timeScope { get; set; }
            public IScore localUserScore { get { return null; } }
            public uint maxRange { get { return 0; } }
            public IScore[] scores { get { return null; } }
            public string title { get { return ""; } }
        }

        [Test]
        public static void BeforeAuthenticatingRequestsAnswerAtOnceWithoutTheService()
        {
            bool? friends = null;
            Social.localUser.LoadFriends(ok => friends = ok);
            Assert.AreEqual(false, friends, "friends answered false within the call");

            bool? reported = null;
            IAchievement[] achievements = null;
            IScore[] scores = null;
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                Social.ReportScore(10, "hi", ok => reported = ok);
                Social.LoadAchievements(all => achievements = all);
                Social.LoadScores("hi", all => scores = all);
            });
            Assert.AreEqual(false, reported, "the score answered false at once");
            Assert.AreEqual(0, achievements.Length);
            Assert.AreEqual(0, scores.Length);
            Assert.AreEqual(3, log.Length, string.Join("\n", log));
            Assert.IsTrue(Platform.Logged(log, Platform.Info, Platform.AuthenticateFirst), string.Join("\n", log));
            Assert.IsFalse(Social.CreateLeaderboard().loading, "a board never loaded is not loading");
            // Nothing went out: the queue stays empty for the frames after.
            reported = null;
            NativeFixtures.PlayFrames(3);
            Assert.AreEqual(null, reported);

            // A null callback where the answer is given at once.
            NativeFixtures.CaptureLog(() => Assert.Throws<NullReferenceException>(() => Social.ReportProgress("first", 1, null)));
        }

        [Test]
        public static void AuthenticatingFillsTheLocalUserFromTheKit()
        {
            Assert.AreEqual("0", Social.localUser.id, "the default ID before");
            bool? authenticated = null;
            Social.localUser.Authenticate(ok => authenticated = ok);
            Assert.AreEqual(null, authenticated, "the answer is queued");
            Platform.PlayUntil(() => authenticated != null);
            Assert.AreEqual(true, authenticated);
            ILocalUser user = Social.localUser;
            Assert.IsTrue(user.authenticated, "authenticated");
            Assert.AreEqual("Ann", user.userName);
            Assert.AreEqual("G:1", user.id);
            Assert.IsFalse(user.underage, "not under age");
            Assert.IsTrue(user.image != null, "an image");

            bool? friends = null;
            user.LoadFriends(ok => friends = ok);
            Platform.PlayUntil(() => friends != null);
            Assert.AreEqual(true, friends);
            Assert.AreEqual(1, user.friends.Length);
            Assert.AreEqual("Bo", user.friends[0].userName);
            Assert.IsTrue(user.friends[0].isFriend, "a friend");
        }

        [Test]
        public static void ProgressBelowWhatTheKitHoldsIsNotSent()
        {
            var cases = new[] { new { percent = 50.0, expected = false }, new { percent = 70.0, expected = true } };
            foreach (var c in cases)
            {
                bool? answer = null;
                Social.ReportProgress("first", c.percent, ok => answer = ok);
                Platform.PlayUntil(() => answer != null);
                Assert.AreEqual(c.expected, answer, "progress " + c.percent);
            }
            IAchievement[] achievements = null;
            Social.LoadAchievements(all => achievements = all);
            Platform.PlayUntil(() => achievements != null);
            Assert.AreEqual(1, achievements.Length);
            Assert.AreEqual(70.0, achievements[0].percentCompleted);
        }

        [Test]
        public static void TwoAnswersQueuedInOneFrameArriveInConsecutiveFramesInOrder()
        {
            List<string> arrived = new List<string>();
            Social.ReportScore(1L << 40, "hi", ok => arrived.Add("score " + ok + " " + Time.frameCount));
            Social.ReportProgress("first", 80, ok => arrived.Add("progress " + ok + " " + Time.frameCount));
            Platform.PlayUntil(() => arrived.Count == 2);
            string[] score = arrived[0].Split(' ');
            string[] progress = arrived[1].Split(' ');
            Assert.AreEqual("score", score[0]);
            Assert.AreEqual("True", score[1]);
            Assert.AreEqual("progress", progress[0]);
            Assert.AreEqual(int.Parse(score[2]) + 1, int.Parse(progress[2]), string.Join(", ", arrived.ToArray()));

            // The score above 2^32 came back whole, best of all time.
            IScore[] top = null;
            Social.LoadScores("hi", all => top = all);
            Platform.PlayUntil(() => top != null);
            Assert.AreEqual(1, top.Length);
            Assert.AreEqual(1L << 40, top[0].value);
            Assert.AreEqual("G:1", top[0].userID);
        }

        [Test]
        public static void ABoardLoadedAgainReportsItsNewestRequestAndIsHeldOnce()
        {
            ILeaderboard board = Social.CreateLeaderboard();
            board.id = "hi";
            bool? first = null;
            board.LoadScores(ok => first = ok);
            Assert.IsTrue(board.loading, "loading while the first request runs");
            Platform.PlayUntil(() => first != null);
            Assert.AreEqual(true, first);
            Assert.IsFalse(board.loading, "done");
            Assert.AreEqual(2, board.scores.Length);
            Assert.AreEqual("High scores", board.title);
            Assert.AreEqual(2u, board.maxRange);
            Assert.AreEqual("G:1", board.localUserScore.userID);

            var held = (List<GcLeaderboard>)Platform.Field("s_Leaderboards");
            int count = held.Count;
            GcLeaderboard earlier = held[held.Count - 1];
            bool? second = null;
            board.LoadScores(ok => second = ok);
            Assert.IsTrue(board.loading, "loading follows the second request");
            Assert.AreEqual(count, held.Count);
            Assert.IsFalse(ReferenceEquals(earlier, held[held.Count - 1]), "the newer request replaced the earlier");
            Platform.PlayUntil(() => second != null);
            Assert.IsFalse(board.loading, "the second request done");

            // A user filter asks for those players only.
            board.SetUserFilter(new[] { "G:2" });
            bool? filtered = null;
            board.LoadScores(ok => filtered = ok);
            Platform.PlayUntil(() => filtered != null);
            Assert.AreEqual(1, board.scores.Length);
            Assert.AreEqual("G:2", board.scores[0].userID);
            Assert.AreEqual(30L, board.scores[0].value);
            board.SetUserFilter(new string[0]);

            Assert.Throws<InvalidCastException>(() => Social.Active.LoadScores(new OtherBoard(), ok => { }));
        }

        [Test]
        public static void TheAnswerArraysKeepTheirObjectAndLogBadIndexes()
        {
            UserProfile[] friends = (UserProfile[])Platform.Field("s_Friends");
            Platform.Answer("ClearFriends", friends.Length);
            Assert.IsTrue(ReferenceEquals(friends, Platform.Field("s_Friends")), "the same array object");
            Platform.Answer("ClearFriends", friends.Length + 1);
            Assert.IsFalse(ReferenceEquals(friends, Platform.Field("s_Friends")), "a new array for another length");

            string[] log = NativeFixtures.CaptureLog(() =>
            {
                Platform.Answer("SetFriendImage", new Texture2D(2, 2), 99);
                Platform.Answer("SetAchievementDescriptionImage", new Texture2D(2, 2), -1);
                Platform.Answer("SetUser", new GcUserProfileData { userName = "x", userID = "x" }, 5);
            });
            Assert.IsTrue(log.Length >= 3, string.Join("\n", log));
            Platform.Answer("ClearAchievementDescriptions", 1);
            Assert.Throws<IndexOutOfRangeException>(
                () => Platform.Answer("SetAchievementDescription", new GcAchievementDescriptionData(), 1));

            // Null player IDs and a null list reach the service as empty texts and none.
            IUserProfile[] users = null;
            NativeFixtures.CaptureLog(() => Social.LoadUsers(new string[] { null, "G:2" }, all => users = all));
            Platform.PlayUntil(() => users != null);
            Assert.AreEqual(1, users.Length);
            Assert.AreEqual("Bo", users[0].userName);
            users = null;
            NativeFixtures.CaptureLog(() => Social.LoadUsers(null, all => users = all));
            Platform.PlayUntil(() => users != null);
        }

        [Test]
        public static void AnEmptyActivePlatformIsMadeAgain()
        {
            ISocialPlatform active = Social.Active;
            Assert.IsTrue(active is GameCenterPlatform, "Game Center by default");
            Social.Active = null;
            ISocialPlatform next = Social.Active;
            Assert.IsTrue(next is GameCenterPlatform, "a Game Center platform again");
            Assert.IsFalse(ReferenceEquals(active, next), "a new one");
            Assert.IsTrue(Social.localUser.authenticated, "the local user is shared");
        }
    }
}

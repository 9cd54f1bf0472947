using System;
using System.Collections.Generic;
using System.Reflection;
using System.Threading;
using OrrexEngine.SocialPlatforms;
using OrrexEngine.SocialPlatforms.GameCenter;
using OrrexEngine.SocialPlatforms.Impl;

// The native Game Center tests observe the service's answers through the
// real GameCenterPlatform: recording callbacks stand in its callback fields,
// each recording the answer that called it, and its result arrays and the
// leaderboards are read back as text.
namespace GameCenterFixtures
{
    // What reached the callbacks, in order; once the main thread is known, a
    // call made off it is marked " [thread]".
    public static class Calls
    {
        private const BindingFlags Hidden = BindingFlags.NonPublic | BindingFlags.Static;
        private static readonly List<string> s_Calls = new List<string>();
        private static readonly DateTime s_Epoch = new DateTime(1970, 1, 1, 0, 0, 0, 0);
        private static int s_MainThread;

        // The main thread, and the recording callbacks in place.
        public static void SetMainThread()
        {
            s_MainThread = Thread.CurrentThread.ManagedThreadId;
            Install();
        }

        public static void Install()
        {
            SetFlagRecorder("s_AuthenticateCallback", "AuthenticateCallbackWrapper");
            SetFlagRecorder("s_FriendsCallback", "TriggerFriendsCallbackWrapper");
            SetFlagRecorder("s_ProgressCallback", "ProgressCallbackWrapper");
            SetFlagRecorder("s_ScoreCallback", "ScoreCallbackWrapper");
            SetFlagRecorder("s_LeaderboardCallback", "LeaderboardCallbackWrapper");
            SetFlagRecorder("s_ResetAchievementsCallback", "TriggerResetAchievementCallback");
            SetField("s_UsersCallback", new Action<IUserProfile[]>(users => Record("TriggerUsersCallbackWrapper()")));
            SetField("s_AchievementDescriptionLoaderCallback", new Action<IAchievementDescription[]>(
                descriptions => Record("TriggerAchievementDescriptionCallback()")));
            SetField("s_AchievementLoaderCallback", new Action<IAchievement[]>(
                achievements => Record("AchievementCallbackWrapper(" + Items(achievements, Text) + ")")));
            SetField("s_ScoreLoaderCallback", new Action<IScore[]>(
                scores => Record("ScoreLoaderCallbackWrapper(" + Items(scores, Text) + ")")));
        }

        public static void Record(string call)
        {
            if (s_MainThread != 0 && Thread.CurrentThread.ManagedThreadId != s_MainThread)
                call += " [thread]";
            lock (s_Calls)
                s_Calls.Add(call);
        }

        public static string Take()
        {
            lock (s_Calls)
            {
                string taken = string.Join("\n", s_Calls.ToArray());
                s_Calls.Clear();
                return taken;
            }
        }

        // The result arrays as received so far.
        public static string Friends()
        {
            return Items((UserProfile[])GetField("s_Friends"), Text);
        }

        public static string Users()
        {
            return Items((UserProfile[])GetField("s_Users"), Text);
        }

        public static string Descriptions()
        {
            return Items((AchievementDescription[])GetField("s_AchievementDescriptions"), Text);
        }

        // A request for a new Leaderboard, as GameCenterPlatform makes one.
        public static GcLeaderboard NewLeaderboard()
        {
            return (GcLeaderboard)Activator.CreateInstance(typeof(GcLeaderboard), BindingFlags.NonPublic | BindingFlags.Instance,
                                                           null, new object[] { new Leaderboard() }, null);
        }

        public static bool HasNativeHandle(GcLeaderboard request)
        {
            FieldInfo field = typeof(GcLeaderboard).GetField("m_NativeHandle", BindingFlags.NonPublic | BindingFlags.Instance);
            return (IntPtr)field.GetValue(request) != IntPtr.Zero;
        }

        // What the request filled in its board: scores, local score, maximum
        // range and title, one a line.
        public static string Board(GcLeaderboard request)
        {
            FieldInfo field = typeof(GcLeaderboard).GetField("m_GenericLeaderboard", BindingFlags.NonPublic | BindingFlags.Instance);
            Leaderboard board = (Leaderboard)field.GetValue(request);
            return "scores " + Items(board.scores, Text) + "\nlocal " + Text(board.localUserScore) + "\nmax " +
                   board.maxRange + "\ntitle " + Quoted(board.title);
        }

        private static void SetFlagRecorder(string field, string answer)
        {
            SetField(field, new Action<bool>(flag => Record(answer + "(" + (flag ? 1 : 0) + ")")));
        }

        private static void SetField(string name, object value)
        {
            typeof(GameCenterPlatform).GetField(name, Hidden).SetValue(null, value);
        }

        private static object GetField(string name)
        {
            return typeof(GameCenterPlatform).GetField(name, Hidden).GetValue(null);
        }

        private static string Quoted(string text)
        {
            return text == null ? "null" : "\"" + text + "\"";
        }

        private static string Image(OrrexEngine.Object image)
        {
            return (object)image == null ? "null" : "#" + image.GetInstanceID();
        }

        private static long Seconds(DateTime date)
        {
            return (long)(date - s_Epoch).TotalSeconds;
        }

        private static string Text(IUserProfile user)
        {
            return "(" + Quoted(user.userName) + "," + Quoted(user.id) + "," + (user.isFriend ? 1 : 0) + "," +
                   Image(user.image) + ")";
        }

        private static string Text(IAchievement achievement)
        {
            return "(" + Quoted(achievement.id) + "," + achievement.percentCompleted + "," + (achievement.completed ? 1 : 0) +
                   "," + (achievement.hidden ? 1 : 0) + "," + (Seconds(achievement.lastReportedDate) != 0 ? "dated" : "0") + ")";
        }

        private static string Text(IAchievementDescription description)
        {
            return "(" + Quoted(description.id) + "," + Quoted(description.title) + "," + Image(description.image) + "," +
                   Quoted(description.achievedDescription) + "," + Quoted(description.unachievedDescription) + "," +
                   (description.hidden ? 1 : 0) + "," + description.points + ")";
        }

        private static string Text(IScore score)
        {
            return "(" + Quoted(score.leaderboardID) + "," + score.value + "," + Seconds(score.date) + "," +
                   Quoted(score.formattedValue) + "," + Quoted(score.userID) + "," + score.rank + ")";
        }

        private static string Items<T>(T[] items, Func<T, string> text)
        {
            if (items == null)
                return "null";
            string[] texts = new string[items.Length];
            for (int i = 0; i < items.Length; ++i)
                texts[i] = items[i] == null ? "null" : text(items[i]);
            return "[" + string.Join(",", texts) + "]";
        }
    }
}

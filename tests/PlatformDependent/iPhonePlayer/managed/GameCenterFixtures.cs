using System;
using System.Collections.Generic;
using System.Threading;

// Stand-ins for the managed Game Center classes until they exist: the four
// records with their field names, GameCenterPlatform's by-name answers and
// GcLeaderboard's, each recording how it was called.
namespace OrrexEngine.SocialPlatforms.GameCenter
{
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public OrrexEngine.Object image;

        public override string ToString()
        {
            return "(" + Calls.Text(userName) + "," + Calls.Text(userID) + "," + isFriend + "," + Calls.Image(image) + ")";
        }
    }

    public struct GcScoreData
    {
        public string category;
        public long value;
        public int date;
        public string formattedValue;
        public string playerID;
        public int rank;

        public override string ToString()
        {
            return "(" + Calls.Text(category) + "," + value + "," + date + "," + Calls.Text(formattedValue) + "," +
                   Calls.Text(playerID) + "," + rank + ")";
        }
    }

    public struct GcAchievementData
    {
        public string identifier;
        public double percentCompleted;
        public int completed;
        public int hidden;
        public int lastReportedDate;

        public override string ToString()
        {
            return "(" + Calls.Text(identifier) + "," + percentCompleted + "," + completed + "," + hidden + "," +
                   (lastReportedDate != 0 ? "dated" : "0") + ")";
        }
    }

    public struct GcAchievementDescriptionData
    {
        public string identifier;
        public string title;
        public OrrexEngine.Object image;
        public string achievedDescription;
        public string unachievedDescription;
        public int hidden;
        public int points;

        public override string ToString()
        {
            return "(" + Calls.Text(identifier) + "," + Calls.Text(title) + "," + Calls.Image(image) + "," +
                   Calls.Text(achievedDescription) + "," + Calls.Text(unachievedDescription) + "," + hidden + "," +
                   points + ")";
        }
    }

    // What the native side called, in order; once the main thread is known, a
    // call made off it is marked " [thread]". With ORREX_GAMECENTER_ECHO=1
    // (the player's end-to-end test) each call is also printed as "managed
    // CALL".
    public static class Calls
    {
        private static readonly List<string> s_Calls = new List<string>();
        private static readonly bool s_Echo = Environment.GetEnvironmentVariable("ORREX_GAMECENTER_ECHO") == "1";
        private static int s_MainThread;

        public static void SetMainThread()
        {
            s_MainThread = Thread.CurrentThread.ManagedThreadId;
        }

        public static void Record(string call)
        {
            if (s_Echo)
                Console.WriteLine("managed " + call);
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

        public static string Text(string text)
        {
            return text == null ? "null" : "\"" + text + "\"";
        }

        public static string Image(OrrexEngine.Object image)
        {
            return (object)image == null ? "null" : "#" + image.GetInstanceID();
        }

        public static string Items<T>(T[] items)
        {
            if (items == null)
                return "null";
            string[] texts = new string[items.Length];
            for (int i = 0; i < items.Length; ++i)
                texts[i] = items[i].ToString();
            return "[" + string.Join(",", texts) + "]";
        }
    }

    public class GameCenterPlatform
    {
        public static void AuthenticateCallbackWrapper(int result) { Calls.Record("AuthenticateCallbackWrapper(" + result + ")"); }
        public static void FriendsCallbackWrapper(int result) { Calls.Record("FriendsCallbackWrapper(" + result + ")"); }
        public static void ClearFriends(int size) { Calls.Record("ClearFriends(" + size + ")"); }
        public static void ClearUsers(int size) { Calls.Record("ClearUsers(" + size + ")"); }
        public static void SetFriends(GcUserProfileData data, int index) { Calls.Record("SetFriends(" + data + "," + index + ")"); }
        public static void SetUser(GcUserProfileData data, int index) { Calls.Record("SetUser(" + data + "," + index + ")"); }
        public static void SetFriendImage(OrrexEngine.Object image, int index) { Calls.Record("SetFriendImage(" + Calls.Image(image) + "," + index + ")"); }
        public static void SetUserImage(OrrexEngine.Object image, int index) { Calls.Record("SetUserImage(" + Calls.Image(image) + "," + index + ")"); }
        public static void TriggerFriendsCallbackWrapper(int result) { Calls.Record("TriggerFriendsCallbackWrapper(" + result + ")"); }
        public static void TriggerUsersCallbackWrapper() { Calls.Record("TriggerUsersCallbackWrapper()"); }
        public static void ScoreCallbackWrapper(int result) { Calls.Record("ScoreCallbackWrapper(" + result + ")"); }
        public static void ProgressCallbackWrapper(int result) { Calls.Record("ProgressCallbackWrapper(" + result + ")"); }
        public static void TriggerResetAchievementCallback(int result) { Calls.Record("TriggerResetAchievementCallback(" + result + ")"); }
        public static void ClearAchievementDescriptions(int size) { Calls.Record("ClearAchievementDescriptions(" + size + ")"); }
        public static void SetAchievementDescription(GcAchievementDescriptionData data, int index) { Calls.Record("SetAchievementDescription(" + data + "," + index + ")"); }
        public static void SetAchievementDescriptionImage(OrrexEngine.Object image, int index) { Calls.Record("SetAchievementDescriptionImage(" + Calls.Image(image) + "," + index + ")"); }
        public static void TriggerAchievementDescriptionCallback() { Calls.Record("TriggerAchievementDescriptionCallback()"); }
        public static void AchievementCallbackWrapper(GcAchievementData[] data) { Calls.Record("AchievementCallbackWrapper(" + Calls.Items(data) + ")"); }
        public static void ScoreLoaderCallbackWrapper(GcScoreData[] data) { Calls.Record("ScoreLoaderCallbackWrapper(" + Calls.Items(data) + ")"); }
        public static void LeaderboardCallbackWrapper(int result) { Calls.Record("LeaderboardCallbackWrapper(" + result + ")"); }
        // The delivery benchmark's target.
        public static void EmptyCallback(int result) { }
    }

    public class GcLeaderboard
    {
        // Set by the native side only.
#pragma warning disable 649
        private IntPtr m_NativeHandle;
#pragma warning restore 649

        public void SetScores(GcScoreData[] scores) { Calls.Record("SetScores(" + Calls.Items(scores) + ")"); }
        public void SetLocalScore(GcScoreData score) { Calls.Record("SetLocalScore(" + score + ")"); }
        public void SetMaxRange(uint maxRange) { Calls.Record("SetMaxRange(" + maxRange + ")"); }
        public void SetTitle(string title) { Calls.Record("SetTitle(" + Calls.Text(title) + ")"); }
        public bool HasNativeHandle() { return m_NativeHandle != IntPtr.Zero; }
    }
}

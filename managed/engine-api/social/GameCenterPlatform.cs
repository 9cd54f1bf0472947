using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using OrrexEngine.SocialPlatforms.Impl;

namespace OrrexEngine.SocialPlatforms.GameCenter
{
    // The social platform over the native Game Center service. A request
    // keeps its callback in a static field and starts the native operation;
    // the service answers by calling the static methods below by name: some
    // at once on the thread that completed the request (attached for the
    // call), the others from its queue, one a frame on the main thread. The
    // fields carry no lock: each kind has one request pending at a time.
    public partial class GameCenterPlatform : ISocialPlatform
    {
        private static Action<bool> s_AuthenticateCallback;
        private static Action<bool> s_FriendsCallback;
        private static Action<IAchievementDescription[]> s_AchievementDescriptionLoaderCallback;
        private static Action<IAchievement[]> s_AchievementLoaderCallback;
        private static Action<bool> s_ProgressCallback;
        private static Action<bool> s_ScoreCallback;
        private static Action<IScore[]> s_ScoreLoaderCallback;
        private static Action<bool> s_LeaderboardCallback;
        private static Action<IUserProfile[]> s_UsersCallback;
        private static Action<bool> s_ResetAchievementsCallback;
        private static AchievementDescription[] s_AchievementDescriptions;
        private static UserProfile[] s_Friends;
        private static UserProfile[] s_Users;
        private static LocalUser s_LocalUser;
        private static List<GcLeaderboard> s_Leaderboards;

        static GameCenterPlatform()
        {
            s_AchievementDescriptions = new AchievementDescription[0];
            s_Friends = new UserProfile[0];
            s_Users = new UserProfile[0];
            s_Leaderboards = new List<GcLeaderboard>();
        }

        public ILocalUser localUser
        {
            get
            {
                if (s_LocalUser == null)
                    s_LocalUser = new LocalUser();
                if (Internal_Authenticated() && s_LocalUser.id == UserProfile.DefaultID)
                    PopulateLocalUser();
                return s_LocalUser;
            }
        }

        // The answer always fills the one local user, whichever user asked.
        public void Authenticate(ILocalUser user, Action<bool> callback)
        {
            s_AuthenticateCallback = callback;
            Internal_Authenticate();
        }

        public void LoadFriends(ILocalUser user, Action<bool> callback)
        {
            s_FriendsCallback = callback;
            Internal_LoadFriends();
        }

        public void LoadUsers(string[] userIds, Action<IUserProfile[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new UserProfile[0]);
                return;
            }
            s_UsersCallback = callback;
            Internal_LoadUsers(userIds);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new AchievementDescription[0]);
                return;
            }
            s_AchievementDescriptionLoaderCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new Achievement[0]);
                return;
            }
            s_AchievementLoaderCallback = callback;
            Internal_LoadAchievements();
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            s_ProgressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            s_ScoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string category, Action<IScore[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new Score[0]);
                return;
            }
            s_ScoreLoaderCallback = callback;
            Internal_LoadScores(category);
        }

        public void LoadScores(ILeaderboard board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            s_LeaderboardCallback = callback;
            Leaderboard genericBoard = (Leaderboard)board;
            GcLeaderboard request = new GcLeaderboard(genericBoard);
            // A board loaded again gives up its earlier request, so that
            // loading follows the newest one and each board holds one.
            int earlier = s_Leaderboards.FindIndex(held => held.Contains(genericBoard));
            if (earlier >= 0)
            {
                s_Leaderboards[earlier].Dispose();
                s_Leaderboards[earlier] = request;
            }
            else
            {
                s_Leaderboards.Add(request);
            }
            string[] filter = genericBoard.GetUserFilter();
            if (filter != null && filter.Length > 0)
                request.Internal_LoadScoresWithUsers(genericBoard.id, (int)genericBoard.timeScope, filter);
            else
                request.Internal_LoadScores(genericBoard.id, genericBoard.range.from, genericBoard.range.count,
                                            (int)genericBoard.userScope, (int)genericBoard.timeScope);
        }

        public bool GetLoading(ILeaderboard board)
        {
            if (!VerifyAuthentication())
                return false;
            foreach (GcLeaderboard request in s_Leaderboards)
            {
                if (request.Contains((Leaderboard)board))
                    return request.Loading();
            }
            return false;
        }

        public IAchievement CreateAchievement()
        {
            return new Achievement();
        }

        public ILeaderboard CreateLeaderboard()
        {
            return new Leaderboard();
        }

        public void ShowAchievementsUI()
        {
            Internal_ShowAchievementsUI();
        }

        public void ShowLeaderboardUI()
        {
            Internal_ShowLeaderboardUI();
        }

        public static void ResetAllAchievements(Action<bool> callback)
        {
            s_ResetAchievementsCallback = callback;
            Internal_ResetAllAchievements();
        }

        public static void ShowDefaultAchievementCompletionBanner(bool value)
        {
            Internal_ShowDefaultAchievementBanner(value);
        }

        private bool VerifyAuthentication()
        {
            if (!localUser.authenticated)
            {
                Debug.Log(ActivePlatform.AuthenticateFirstMessage);
                return false;
            }
            return true;
        }

        private static LocalUser LocalUserInstance()
        {
            if (s_LocalUser == null)
                s_LocalUser = new LocalUser();
            return s_LocalUser;
        }

        private static void PopulateLocalUser()
        {
            LocalUser user = LocalUserInstance();
            user.SetAuthenticated(Internal_Authenticated());
            user.SetUserName(Internal_UserName());
            user.SetUserID(Internal_UserID());
            user.SetUnderage(Internal_Underage());
            user.SetImage(Internal_UserImage());
        }

        private static void SafeClearArray(ref UserProfile[] array, int size)
        {
            if (array == null || array.Length != size)
                array = new UserProfile[size];
        }

        private static void SafeSetUserImage(ref UserProfile[] array, Texture2D texture, int number)
        {
            if (array == null || number < 0 || number >= array.Length)
            {
                Debug.Log("Failed to set user image: the index is outside the user list");
                Debug.Log("The user list has " + (array != null ? array.Length : 0) + " entries, the index is " + number);
                return;
            }
            array[number].SetImage(texture);
        }

        // The answers, called by name by the native side.

        private static void AuthenticateCallbackWrapper(int result)
        {
            if (s_AuthenticateCallback == null)
                return;
            PopulateLocalUser();
            s_AuthenticateCallback(result == 1);
        }

        private static void ClearFriends(int size)
        {
            SafeClearArray(ref s_Friends, size);
        }

        private static void SetFriends(GcUserProfileData data, int number)
        {
            data.AddToArray(ref s_Friends, number);
        }

        private static void SetFriendImage(Texture2D texture, int number)
        {
            SafeSetUserImage(ref s_Friends, texture, number);
        }

        private static void TriggerFriendsCallbackWrapper(int result)
        {
            if (s_Friends != null)
                LocalUserInstance().SetFriends(s_Friends);
            if (s_FriendsCallback != null)
                s_FriendsCallback(result == 1);
        }

        private static void ClearUsers(int size)
        {
            SafeClearArray(ref s_Users, size);
        }

        private static void SetUser(GcUserProfileData data, int number)
        {
            data.AddToArray(ref s_Users, number);
        }

        private static void SetUserImage(Texture2D texture, int number)
        {
            SafeSetUserImage(ref s_Users, texture, number);
        }

        private static void TriggerUsersCallbackWrapper()
        {
            if (s_UsersCallback != null)
                s_UsersCallback(s_Users);
        }

        private static void ClearAchievementDescriptions(int size)
        {
            if (s_AchievementDescriptions == null || s_AchievementDescriptions.Length != size)
                s_AchievementDescriptions = new AchievementDescription[size];
        }

        private static void SetAchievementDescription(GcAchievementDescriptionData data, int number)
        {
            s_AchievementDescriptions[number] = data.ToAchievementDescription();
        }

        private static void SetAchievementDescriptionImage(Texture2D texture, int number)
        {
            if (s_AchievementDescriptions == null || number < 0 || number >= s_AchievementDescriptions.Length)
            {
                Debug.Log("Achievement description number out of bounds when setting its image");
                return;
            }
            s_AchievementDescriptions[number].SetImage(texture);
        }

        private static void TriggerAchievementDescriptionCallback()
        {
            if (s_AchievementDescriptionLoaderCallback == null || s_AchievementDescriptions == null)
                return;
            if (s_AchievementDescriptions.Length == 0)
                Debug.Log("No achievement descriptions returned");
            s_AchievementDescriptionLoaderCallback(s_AchievementDescriptions);
        }

        private static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (s_AchievementLoaderCallback == null)
                return;
            if (result.Length == 0)
                Debug.Log("No achievements returned");
            Achievement[] achievements = new Achievement[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].ToAchievement();
            s_AchievementLoaderCallback(achievements);
        }

        private static void ProgressCallbackWrapper(int success)
        {
            if (s_ProgressCallback != null)
                s_ProgressCallback(success != 0);
        }

        private static void ScoreCallbackWrapper(int success)
        {
            if (s_ScoreCallback != null)
                s_ScoreCallback(success != 0);
        }

        private static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (s_ScoreLoaderCallback == null)
                return;
            Score[] scores = new Score[result.Length];
            for (int i = 0; i < result.Length; ++i)
                scores[i] = result[i].ToScore();
            s_ScoreLoaderCallback(scores);
        }

        private static void LeaderboardCallbackWrapper(int success)
        {
            if (s_LeaderboardCallback != null)
                s_LeaderboardCallback(success != 0);
        }

        private static void TriggerResetAchievementCallback(int success)
        {
            if (s_ResetAchievementsCallback != null)
                s_ResetAchievementsCallback(success != 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Authenticate();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Authenticated();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserName();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserID();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Underage();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Texture2D Internal_UserImage();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadFriends();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievementDescriptions();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievements();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportProgress(string id, double progress);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportScore(long score, string category);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadScores(string category);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowAchievementsUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowLeaderboardUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadUsers(string[] userIds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ResetAllAchievements();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowDefaultAchievementBanner(bool value);
    }
}

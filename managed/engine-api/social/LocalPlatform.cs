using System;
using System.Collections.Generic;
using OrrexEngine.SocialPlatforms.Impl;

namespace OrrexEngine.SocialPlatforms
{
    // A platform that answers every request at once from sample data in
    // memory, for trying social features without a service. Each
    // authentication adds the sample data again; reports stay for the run.
    public class LocalPlatform : ISocialPlatform
    {
        private const string LocalUserID = "1000";
        private const string LocalUserName = "Lerpz";
        private const string SampleBoardID = "Leaderboard01";
        private const string ScoreSuffix = " points";

        private static LocalUser s_LocalUser;
        private static Comparison<Score> s_ScoreComparison;

        private List<UserProfile> m_Friends = new List<UserProfile>();
        private List<UserProfile> m_Users = new List<UserProfile>();
        private List<AchievementDescription> m_AchievementDescriptions = new List<AchievementDescription>();
        private List<Achievement> m_Achievements = new List<Achievement>();
        private List<Leaderboard> m_Leaderboards = new List<Leaderboard>();
        private Texture2D m_DefaultTexture;

        public ILocalUser localUser
        {
            get
            {
                if (s_LocalUser == null)
                    s_LocalUser = new LocalUser();
                return s_LocalUser;
            }
        }

        public void Authenticate(ILocalUser user, Action<bool> callback)
        {
            LocalUser local = (LocalUser)user;
            m_DefaultTexture = CreateDummyTexture(32, 32);
            PopulateStaticData();
            local.SetAuthenticated(true);
            local.SetUnderage(false);
            local.SetUserID(LocalUserID);
            local.SetUserName(LocalUserName);
            local.SetImage(m_DefaultTexture);
            if (callback != null)
                callback(true);
        }

        public void LoadFriends(ILocalUser user, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            ((LocalUser)user).SetFriends(m_Friends.ToArray());
            if (callback != null)
                callback(true);
        }

        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback)
        {
            if (!VerifyUser())
                return;
            List<UserProfile> found = new List<UserProfile>();
            foreach (string userID in userIDs)
            {
                foreach (UserProfile user in m_Users)
                {
                    if (user.id == userID)
                        found.Add(user);
                }
                foreach (UserProfile friend in m_Friends)
                {
                    if (friend.id == userID)
                        found.Add(friend);
                }
            }
            callback(found.ToArray());
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            foreach (Achievement achievement in m_Achievements)
            {
                if (achievement.id == id && achievement.percentCompleted <= progress)
                {
                    if (progress >= 100.0)
                        achievement.SetCompleted(true);
                    achievement.SetHidden(false);
                    achievement.SetLastReportedDate(DateTime.Now);
                    achievement.percentCompleted = progress;
                    if (callback != null)
                        callback(true);
                    return;
                }
            }
            foreach (AchievementDescription description in m_AchievementDescriptions)
            {
                if (description.id == id)
                {
                    m_Achievements.Add(new Achievement(id, progress, progress >= 100.0, false, DateTime.Now));
                    if (callback != null)
                        callback(true);
                    return;
                }
            }
            Debug.LogError("Achievement ID not found");
            if (callback != null)
                callback(false);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!VerifyUser())
                return;
            if (callback != null)
                callback(m_AchievementDescriptions.ToArray());
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!VerifyUser())
                return;
            if (callback != null)
                callback(m_Achievements.ToArray());
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            foreach (Leaderboard leaderboard in m_Leaderboards)
            {
                if (leaderboard.id == board)
                {
                    List<Score> scores = ScoreList(leaderboard);
                    scores.Add(new Score(board, score, localUser.id, DateTime.Now, score + ScoreSuffix, 0));
                    leaderboard.SetScores(scores.ToArray());
                    if (callback != null)
                        callback(true);
                    return;
                }
            }
            Debug.LogError("Leaderboard not found");
            if (callback != null)
                callback(false);
        }

        public void LoadScores(string leaderboardID, Action<IScore[]> callback)
        {
            if (!VerifyUser())
                return;
            foreach (Leaderboard leaderboard in m_Leaderboards)
            {
                if (leaderboard.id == leaderboardID)
                {
                    SortScores(leaderboard);
                    if (callback != null)
                        callback(leaderboard.scores);
                    return;
                }
            }
            Debug.LogError("Leaderboard not found");
            if (callback != null)
                callback(new Score[0]);
        }

        public void LoadScores(ILeaderboard board, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            Leaderboard target = (Leaderboard)board;
            foreach (Leaderboard leaderboard in m_Leaderboards)
            {
                if (leaderboard.id == target.id)
                {
                    target.SetTitle(leaderboard.title);
                    target.SetScores(leaderboard.scores);
                    target.SetMaxRange((uint)leaderboard.scores.Length);
                }
            }
            SortScores(target);
            SetLocalPlayerScore(target);
            if (callback != null)
                callback(true);
        }

        // Nothing here loads in the background: the board's own flag, which
        // stays false. The board's loading asks the active platform, this one.
        public bool GetLoading(ILeaderboard board)
        {
            if (!VerifyUser())
                return false;
            return ((Leaderboard)board).ownLoading;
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
            Debug.Log("ShowAchievementsUI not implemented");
        }

        public void ShowLeaderboardUI()
        {
            Debug.Log("ShowLeaderboardUI not implemented");
        }

        private bool VerifyUser()
        {
            if (!localUser.authenticated)
            {
                Debug.LogError(ActivePlatform.AuthenticateFirstMessage);
                return false;
            }
            return true;
        }

        private static List<Score> ScoreList(Leaderboard board)
        {
            List<Score> scores = new List<Score>();
            foreach (IScore score in board.scores)
                scores.Add((Score)score);
            return scores;
        }

        private static int CompareScores(Score a, Score b)
        {
            return b.value.CompareTo(a.value);
        }

        // Ranks the board's scores by value, best first; the board's array
        // keeps its order.
        private void SortScores(Leaderboard board)
        {
            if (s_ScoreComparison == null)
                s_ScoreComparison = CompareScores;
            List<Score> sorted = ScoreList(board);
            sorted.Sort(s_ScoreComparison);
            for (int i = 0; i < sorted.Count; ++i)
                sorted[i].SetRank(i + 1);
        }

        private void SetLocalPlayerScore(Leaderboard board)
        {
            foreach (IScore score in board.scores)
            {
                if (score.userID == localUser.id)
                {
                    board.SetLocalUserScore(score);
                    return;
                }
            }
        }

        private void PopulateStaticData()
        {
            m_Friends.Add(new UserProfile("Fred", "1001", true, UserState.Online, m_DefaultTexture));
            m_Friends.Add(new UserProfile("Julia", "1002", true, UserState.Online, m_DefaultTexture));
            m_Friends.Add(new UserProfile("Jeff", "1003", true, UserState.Online, m_DefaultTexture));
            m_Users.Add(new UserProfile("Sam", "1004", false, UserState.Offline, m_DefaultTexture));
            m_Users.Add(new UserProfile("Max", "1005", false, UserState.Offline, m_DefaultTexture));
            m_AchievementDescriptions.Add(new AchievementDescription("Achievement01", "First achievement",
                m_DefaultTexture, "Get first achievement", "Received first achievement", false, 10));
            m_AchievementDescriptions.Add(new AchievementDescription("Achievement02", "Second achievement",
                m_DefaultTexture, "Get second achievement", "Received second achievement", false, 20));
            m_AchievementDescriptions.Add(new AchievementDescription("Achievement03", "Third achievement",
                m_DefaultTexture, "Get third achievement", "Received third achievement", false, 15));
            Leaderboard board = new Leaderboard();
            board.SetTitle("High Scores");
            board.id = SampleBoardID;
            DateTime yesterday = DateTime.Now.AddDays(-1);
            board.SetScores(new Score[]
            {
                new Score(SampleBoardID, 300, "1001", yesterday, "300 points", 1),
                new Score(SampleBoardID, 255, "1002", yesterday, "255 points", 2),
                new Score(SampleBoardID, 55, "1003", yesterday, "55 points", 3),
                new Score(SampleBoardID, 10, "1004", yesterday, "10 points", 4),
            });
            m_Leaderboards.Add(board);
        }

        private Texture2D CreateDummyTexture(int width, int height)
        {
            Texture2D texture = new Texture2D(width, height);
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    Color color = (x & y) != 0 ? Color.white : Color.gray;
                    texture.SetPixel(x, y, color);
                }
            }
            texture.Apply();
            return texture;
        }
    }
}

using System;

namespace OrrexEngine.SocialPlatforms.Impl
{
    public class Leaderboard : ILeaderboard
    {
        internal const string DefaultID = "Invalid";

        private bool m_Loading;
        private IScore m_LocalUserScore;
        private uint m_MaxRange;
        private IScore[] m_Scores;
        private string m_Title;
        private string[] m_UserIDs;
        private string m_ID;
        private UserScope m_UserScope;
        private Range m_Range;
        private TimeScope m_TimeScope;

        public Leaderboard()
        {
            m_ID = DefaultID;
            m_Range = new Range(1, 10);
            m_UserScope = UserScope.Global;
            m_TimeScope = TimeScope.AllTime;
            m_Loading = false;
            m_LocalUserScore = new Score(DefaultID, 0);
            m_MaxRange = 0;
            m_Scores = new Score[0];
            m_Title = DefaultID;
            m_UserIDs = new string[0];
        }

        public void SetUserFilter(string[] userIDs)
        {
            m_UserIDs = userIDs;
        }

        public override string ToString()
        {
            return string.Concat(new object[]
            {
                "ID: '", m_ID, "' Title: '", m_Title, "' Loading: '", m_Loading, "' Range: [", m_Range.from, ",",
                m_Range.count, "] MaxRange: '", m_MaxRange, "' Scores: '", m_Scores.Length, "' UserScope: '",
                m_UserScope, "' TimeScope: '", m_TimeScope, "' UserFilter: '", m_UserIDs.Length,
            });
        }

        public void LoadScores(Action<bool> callback)
        {
            ActivePlatform.Instance.LoadScores(this, callback);
        }

        public bool loading
        {
            get { return ActivePlatform.Instance.GetLoading(this); }
        }

        // Always false: no platform here loads into the board itself. The
        // local platform answers its loading state with this.
        internal bool ownLoading
        {
            get { return m_Loading; }
        }

        public void SetLocalUserScore(IScore score)
        {
            m_LocalUserScore = score;
        }

        public void SetMaxRange(uint maxRange)
        {
            m_MaxRange = maxRange;
        }

        public void SetScores(IScore[] scores)
        {
            m_Scores = scores;
        }

        public void SetTitle(string title)
        {
            m_Title = title;
        }

        public string[] GetUserFilter()
        {
            return m_UserIDs;
        }

        public string id
        {
            get { return m_ID; }
            set { m_ID = value; }
        }

        public UserScope userScope
        {
            get { return m_UserScope; }
            set { m_UserScope = value; }
        }

        public Range range
        {
            get { return m_Range; }
            set { m_Range = value; }
        }

        public TimeScope timeScope
        {
            get { return m_TimeScope; }
            set { m_TimeScope = value; }
        }

        public IScore localUserScore
        {
            get { return m_LocalUserScore; }
        }

        public uint maxRange
        {
            get { return m_MaxRange; }
        }

        public IScore[] scores
        {
            get { return m_Scores; }
        }

        public string title
        {
            get { return m_Title; }
        }
    }
}

using System;

namespace OrrexEngine.SocialPlatforms.Impl
{
    public class Score : IScore
    {
        internal const string DefaultBoard = "unknown_board";

        private string m_LeaderboardID;
        private long m_Value;
        private string m_UserID;
        private DateTime m_Date;
        private string m_FormattedValue;
        private int m_Rank;

        public Score()
            : this(DefaultBoard, -1)
        {
        }

        public Score(string leaderboardID, long value)
            : this(leaderboardID, value, UserProfile.DefaultID, DateTime.Now, "", -1)
        {
        }

        public Score(string leaderboardID, long value, string userID, DateTime date, string formattedValue, int rank)
        {
            m_LeaderboardID = leaderboardID;
            m_Value = value;
            m_UserID = userID;
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_Rank = rank;
        }

        public override string ToString()
        {
            return string.Concat(new object[]
            {
                "Rank: '", m_Rank, "' Value: '", m_Value, "' Category: '", m_LeaderboardID, "' PlayerID: '", m_UserID,
                "' Date: '", m_Date,
            });
        }

        public void ReportScore(Action<bool> callback)
        {
            ActivePlatform.Instance.ReportScore(m_Value, m_LeaderboardID, callback);
        }

        public void SetDate(DateTime date)
        {
            m_Date = date;
        }

        public void SetFormattedValue(string value)
        {
            m_FormattedValue = value;
        }

        public void SetUserID(string userID)
        {
            m_UserID = userID;
        }

        public void SetRank(int rank)
        {
            m_Rank = rank;
        }

        public string leaderboardID
        {
            get { return m_LeaderboardID; }
            set { m_LeaderboardID = value; }
        }

        public long value
        {
            get { return m_Value; }
            set { m_Value = value; }
        }

        public DateTime date
        {
            get { return m_Date; }
        }

        public string formattedValue
        {
            get { return m_FormattedValue; }
        }

        public string userID
        {
            get { return m_UserID; }
        }

        public int rank
        {
            get { return m_Rank; }
        }
    }
}

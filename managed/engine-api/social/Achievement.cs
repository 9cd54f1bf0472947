using System;

namespace OrrexEngine.SocialPlatforms.Impl
{
    public class Achievement : IAchievement
    {
        internal const string DefaultID = "unknown";

        private string m_Id;
        private double m_PercentCompleted;
        private bool m_Completed;
        private bool m_Hidden;
        private DateTime m_LastReportedDate;

        public Achievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            this.id = id;
            this.percentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public Achievement(string id, double percent)
            : this(id, percent, false, false, DateTime.MinValue)
        {
        }

        public Achievement()
            : this(DefaultID, 0.0)
        {
        }

        public override string ToString()
        {
            return string.Concat(new object[]
            {
                id, UserProfile.Separator, percentCompleted, UserProfile.Separator, completed, UserProfile.Separator,
                hidden, UserProfile.Separator, lastReportedDate,
            });
        }

        public void ReportProgress(Action<bool> callback)
        {
            ActivePlatform.Instance.ReportProgress(id, percentCompleted, callback);
        }

        public void SetCompleted(bool value)
        {
            m_Completed = value;
        }

        public void SetHidden(bool value)
        {
            m_Hidden = value;
        }

        public void SetLastReportedDate(DateTime date)
        {
            m_LastReportedDate = date;
        }

        public string id
        {
            get { return m_Id; }
            set { m_Id = value; }
        }

        public double percentCompleted
        {
            get { return m_PercentCompleted; }
            set { m_PercentCompleted = value; }
        }

        public bool completed
        {
            get { return m_Completed; }
        }

        public bool hidden
        {
            get { return m_Hidden; }
        }

        public DateTime lastReportedDate
        {
            get { return m_LastReportedDate; }
        }
    }

    public class AchievementDescription : IAchievementDescription
    {
        private string m_Id;
        private string m_Title;
        private Texture2D m_Image;
        private string m_AchievedDescription;
        private string m_UnachievedDescription;
        private bool m_Hidden;
        private int m_Points;

        public AchievementDescription(string id, string title, Texture2D image, string achievedDescription,
                                      string unachievedDescription, bool hidden, int points)
        {
            this.id = id;
            m_Title = title;
            m_Image = image;
            m_AchievedDescription = achievedDescription;
            m_UnachievedDescription = unachievedDescription;
            m_Hidden = hidden;
            m_Points = points;
        }

        public override string ToString()
        {
            return string.Concat(new object[]
            {
                id, UserProfile.Separator, title, UserProfile.Separator, achievedDescription, UserProfile.Separator,
                unachievedDescription, UserProfile.Separator, points, UserProfile.Separator, hidden,
            });
        }

        public void SetImage(Texture2D image)
        {
            m_Image = image;
        }

        public string id
        {
            get { return m_Id; }
            set { m_Id = value; }
        }

        public string title
        {
            get { return m_Title; }
        }

        public Texture2D image
        {
            get { return m_Image; }
        }

        public string achievedDescription
        {
            get { return m_AchievedDescription; }
        }

        public string unachievedDescription
        {
            get { return m_UnachievedDescription; }
        }

        public bool hidden
        {
            get { return m_Hidden; }
        }

        public int points
        {
            get { return m_Points; }
        }
    }
}

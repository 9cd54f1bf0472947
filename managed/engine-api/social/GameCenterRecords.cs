using System;
using OrrexEngine.SocialPlatforms.Impl;

namespace OrrexEngine.SocialPlatforms.GameCenter
{
    // The records the native Game Center service writes by field name: the
    // names and types here are the ones it writes. Flags and dates are 32-bit
    // (dates in whole seconds since 1970); a score's value is one 64-bit field.
    public partial struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;

        public UserProfile ToUserProfile()
        {
            return new UserProfile(userName, userID, isFriend == 1, UserState.Offline, image);
        }

        public void AddToArray(ref UserProfile[] array, int number)
        {
            if (array != null && number >= 0 && number < array.Length)
                array[number] = ToUserProfile();
            else
                Debug.Log("Index number out of bounds when setting user data");
        }
    }

    public partial struct GcAchievementDescriptionData
    {
        public string identifier;
        public string title;
        public Texture2D image;
        public string achievedDescription;
        public string unachievedDescription;
        public int hidden;
        public int points;

        public AchievementDescription ToAchievementDescription()
        {
            return new AchievementDescription(identifier, title, image, achievedDescription, unachievedDescription,
                                              hidden != 0, points);
        }
    }

    public partial struct GcAchievementData
    {
        public string identifier;
        public double percentCompleted;
        public int completed;
        public int hidden;
        public int lastReportedDate;

        public Achievement ToAchievement()
        {
            return new Achievement(identifier, percentCompleted, completed != 0, hidden != 0,
                                   GcDates.FromSeconds(lastReportedDate));
        }
    }

    public partial struct GcScoreData
    {
        public string category;
        public long value;
        public int date;
        public string formattedValue;
        public string playerID;
        public int rank;

        public Score ToScore()
        {
            return new Score(category, value, playerID, GcDates.FromSeconds(date), formattedValue, rank);
        }
    }

    internal static class GcDates
    {
        public static DateTime FromSeconds(int seconds)
        {
            return new DateTime(1970, 1, 1, 0, 0, 0, 0).AddSeconds(seconds);
        }
    }
}

namespace OrrexEngine.SocialPlatforms
{
    public enum UserState
    {
        Online = 0,
        OnlineAndAway = 1,
        OnlineAndBusy = 2,
        Offline = 3,
        Playing = 4,
    }

    // Handed unchanged to Game Center's player scope.
    public enum UserScope
    {
        Global = 0,
        FriendsOnly = 1,
    }

    // Handed unchanged to Game Center's time scope.
    public enum TimeScope
    {
        Today = 0,
        Week = 1,
        AllTime = 2,
    }

    // Ranks to load: the first, counted from 1, and how many.
    public struct Range
    {
        public int from;
        public int count;

        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }
}

using System;

namespace OrrexEngine.SocialPlatforms.Impl
{
    public class UserProfile : IUserProfile
    {
        // The ID of a profile no platform has filled: Score's default user
        // too, and what GameCenterPlatform tests to see that the local user
        // still needs its identity.
        internal const string DefaultID = "0";
        internal const string DefaultName = "Uninitialized";
        // Between the parts of the ToString forms of the data classes.
        internal const string Separator = " - ";

        protected string m_UserName;
        protected string m_ID;
        protected bool m_IsFriend;
        protected UserState m_State;
        protected Texture2D m_Image;

        public UserProfile()
        {
            m_UserName = DefaultName;
            m_ID = DefaultID;
            m_IsFriend = false;
            m_State = UserState.Offline;
            m_Image = new Texture2D(32, 32);
        }

        public UserProfile(string name, string id, bool friend)
            : this(name, id, friend, UserState.Offline, new Texture2D(0, 0))
        {
        }

        public UserProfile(string name, string id, bool friend, UserState state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        public override string ToString()
        {
            return string.Concat(new object[] { id, Separator, userName, Separator, isFriend, Separator, state });
        }

        public void SetUserName(string name)
        {
            m_UserName = name;
        }

        public void SetUserID(string id)
        {
            m_ID = id;
        }

        public void SetImage(Texture2D image)
        {
            m_Image = image;
        }

        public void SetIsFriend(bool value)
        {
            m_IsFriend = value;
        }

        public void SetState(UserState state)
        {
            m_State = state;
        }

        public string userName
        {
            get { return m_UserName; }
        }

        public string id
        {
            get { return m_ID; }
        }

        public bool isFriend
        {
            get { return m_IsFriend; }
        }

        public UserState state
        {
            get { return m_State; }
        }

        public Texture2D image
        {
            get { return m_Image; }
        }
    }

    public class LocalUser : UserProfile, ILocalUser
    {
        private IUserProfile[] m_Friends;
        private bool m_Authenticated;
        private bool m_Underage;

        public LocalUser()
        {
            m_Friends = new UserProfile[0];
            m_Authenticated = false;
            m_Underage = false;
        }

        public void Authenticate(Action<bool> callback)
        {
            ActivePlatform.Instance.Authenticate(this, callback);
        }

        public void LoadFriends(Action<bool> callback)
        {
            ActivePlatform.Instance.LoadFriends(this, callback);
        }

        public void SetFriends(IUserProfile[] friends)
        {
            m_Friends = friends;
        }

        public void SetAuthenticated(bool value)
        {
            m_Authenticated = value;
        }

        public void SetUnderage(bool value)
        {
            m_Underage = value;
        }

        public IUserProfile[] friends
        {
            get { return m_Friends; }
        }

        public bool authenticated
        {
            get { return m_Authenticated; }
        }

        public bool underage
        {
            get { return m_Underage; }
        }
    }
}

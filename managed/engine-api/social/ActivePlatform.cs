using OrrexEngine.SocialPlatforms.GameCenter;

namespace OrrexEngine.SocialPlatforms
{
    // The platform Social forwards to: Game Center unless a script installs
    // another one.
    internal static class ActivePlatform
    {
        // What both platforms log for a request made before authenticating.
        internal const string AuthenticateFirstMessage = "You must authenticate the local user first";

        private static ISocialPlatform s_Active;

        internal static ISocialPlatform Instance
        {
            get
            {
                if (s_Active == null)
                    s_Active = SelectSocialPlatform();
                return s_Active;
            }
            set { s_Active = value; }
        }

        private static ISocialPlatform SelectSocialPlatform()
        {
            return new GameCenterPlatform();
        }
    }
}

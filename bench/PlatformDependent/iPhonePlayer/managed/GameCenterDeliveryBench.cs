// The managed end of the Game Center delivery benchmark: the class the
// service calls by name, with a method that does nothing.
namespace OrrexEngine.SocialPlatforms.GameCenter
{
    public class GameCenterPlatform
    {
        public static void EmptyCallback(int result)
        {
        }
    }
}

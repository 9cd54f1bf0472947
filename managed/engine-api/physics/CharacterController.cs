namespace OrrexEngine
{
    // A capsule moved by scripts that slides along what it meets; its members
    // come with its bindings.
    public class CharacterController : Collider
    {
    }
}

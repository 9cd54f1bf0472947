namespace OrrexEngine
{
    // A capsule moved by scripts that slides along what it meets, climbs
    // steps up to its offset and stops at slopes above its limit. Each touch
    // of a move reaches the game object's scripts as OnControllerColliderHit.
    // Its settings and the last move's results are generated properties.
    public partial class CharacterController : Collider
    {
        public CharacterController()
        {
        }
    }

    // Where a character controller's move touched something.
    public enum CollisionFlags
    {
        None = 0,
        Sides = 1,
        Above = 2,
        Below = 4,
    }
}

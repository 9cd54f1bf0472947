using System.Runtime.CompilerServices;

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

        // A speed in metres a second: gravity adds a fall speed of its own,
        // the horizontal speed is taken only while grounded and its y never.
        // Whether the move ended on the ground.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public bool SimpleMove(Vector3 speed)
        {
            return INTERNAL_CALL_SimpleMove(this, ref speed);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_SimpleMove(CharacterController self, ref Vector3 speed);

        // A displacement in metres; None, with nothing changed, while the
        // controller is disabled or inactive.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public CollisionFlags Move(Vector3 motion)
        {
            return INTERNAL_CALL_Move(this, ref motion);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern CollisionFlags INTERNAL_CALL_Move(CharacterController self, ref Vector3 motion);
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

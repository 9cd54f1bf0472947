using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A vehicle wheel on its body: suspension, two tyre friction curves,
    // motor and brake torque, steering. It gets a shape only with a body on
    // its game object or above it; without a shape the torques and the steer
    // angle read 0 and their setters do nothing.
    public partial class WheelCollider : Collider
    {
        public WheelCollider()
        {
        }

        // False, the record untouched, while the wheel touches nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetGroundHit(out WheelGroundHit hit);
    }
}

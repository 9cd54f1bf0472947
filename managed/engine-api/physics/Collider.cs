using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The base of every collision shape; its settings are generated
    // properties.
    public partial class Collider : Component
    {
        public Collider()
        {
        }

        // The point of the shape's world bounds nearest to the position; the
        // position itself inside them.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public Vector3 ClosestPointOnBounds(Vector3 position)
        {
            return INTERNAL_CALL_ClosestPointOnBounds(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_ClosestPointOnBounds(Collider self, ref Vector3 position);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        private static bool Internal_Raycast(Collider col, Ray ray, out RaycastHit hitInfo, float distance)
        {
            return INTERNAL_CALL_Internal_Raycast(col, ref ray, out hitInfo, distance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Internal_Raycast(Collider col, ref Ray ray, out RaycastHit hitInfo, float distance);

        // The ray against this collider alone; false without a shape (a
        // disabled or inactive collider).
        public bool Raycast(Ray ray, out RaycastHit hitInfo, float distance)
        {
            return Internal_Raycast(this, ray, out hitInfo, distance);
        }
    }
}

using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // One contact of a collision, seen from the collision's receiver: its own
    // collider is thisCollider (40 bytes: the two references on 8-byte
    // boundaries).
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint
    {
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Collider m_ThisCollider;
        internal Collider m_OtherCollider;

        public Vector3 point
        {
            get { return m_Point; }
        }

        public Vector3 normal
        {
            get { return m_Normal; }
        }

        public Collider thisCollider
        {
            get { return m_ThisCollider; }
        }

        public Collider otherCollider
        {
            get { return m_OtherCollider; }
        }
    }
}

using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // What a navigation query found, written by the engine in this field
    // order (36 bytes; hit is a 32-bit word).
    [StructLayout(LayoutKind.Sequential)]
    public struct NavMeshHit
    {
        private Vector3 m_Position;
        private Vector3 m_Normal;
        private float m_Distance;
        private int m_Mask;
        private int m_Hit;

        public Vector3 position
        {
            get { return m_Position; }
            set { m_Position = value; }
        }

        public Vector3 normal
        {
            get { return m_Normal; }
            set { m_Normal = value; }
        }

        public float distance
        {
            get { return m_Distance; }
            set { m_Distance = value; }
        }

        // The layer mask of the polygon at the point.
        public int mask
        {
            get { return m_Mask; }
            set { m_Mask = value; }
        }

        // Any word but 0 reads as true.
        public bool hit
        {
            get { return m_Hit != 0; }
            set { m_Hit = value ? 1 : 0; }
        }
    }
}

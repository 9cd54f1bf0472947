using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // One accelerometer sample of this frame.
    [StructLayout(LayoutKind.Sequential)]
    public struct AccelerationEvent
    {
        private Vector3 m_Acceleration;
        private float m_TimeDelta;

        // In g.
        public Vector3 acceleration
        {
            get { return m_Acceleration; }
        }

        // Seconds since the sample before.
        public float deltaTime
        {
            get { return m_TimeDelta; }
        }
    }
}

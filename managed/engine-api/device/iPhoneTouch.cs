using System.Runtime.InteropServices;

namespace OrrexEngine
{
    public enum iPhoneTouchPhase
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4,
    }

    // One finger on the screen this frame, as Touch but for the older API.
    [StructLayout(LayoutKind.Sequential)]
    public struct iPhoneTouch
    {
        private int m_FingerId;
        private Vector2 m_Position;
        private Vector2 m_PositionDelta;
        private float m_TimeDelta;
        private int m_TapCount;
        private iPhoneTouchPhase m_Phase;

        public int fingerId
        {
            get { return m_FingerId; }
        }

        // Pixels from the bottom left.
        public Vector2 position
        {
            get { return m_Position; }
        }

        public Vector2 deltaPosition
        {
            get { return m_PositionDelta; }
        }

        // Seconds since the touch last changed.
        public float deltaTime
        {
            get { return m_TimeDelta; }
        }

        public int tapCount
        {
            get { return m_TapCount; }
        }

        public iPhoneTouchPhase phase
        {
            get { return m_Phase; }
        }

        // The older names of deltaPosition and deltaTime.
        public Vector2 positionDelta
        {
            get { return m_PositionDelta; }
        }

        public float timeDelta
        {
            get { return m_TimeDelta; }
        }
    }

    // One accelerometer sample of this frame.
    [StructLayout(LayoutKind.Sequential)]
    public struct iPhoneAccelerationEvent
    {
        private Vector3 m_Acceleration;
        private float m_TimeDelta;

        // In g.
        public Vector3 acceleration
        {
            get { return m_Acceleration; }
        }

        public float deltaTime
        {
            get { return m_TimeDelta; }
        }

        // The older name of deltaTime.
        public float timeDelta
        {
            get { return m_TimeDelta; }
        }
    }
}

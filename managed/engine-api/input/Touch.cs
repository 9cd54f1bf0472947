using System.Runtime.InteropServices;

namespace OrrexEngine
{
    public enum TouchPhase
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4,
    }

    // One finger on the screen this frame, as the touch table holds it.
    [StructLayout(LayoutKind.Sequential)]
    public struct Touch
    {
        private int m_FingerId;
        private Vector2 m_Position;
        private Vector2 m_PositionDelta;
        private float m_TimeDelta;
        private int m_TapCount;
        private TouchPhase m_Phase;

        // The touch's slot in the engine's 16-slot table.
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

        public TouchPhase phase
        {
            get { return m_Phase; }
        }
    }
}

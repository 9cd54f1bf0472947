using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A tyre's force over its slip: rising to the extremum, then falling to
    // the asymptote, scaled by the stiffness factor.
    [StructLayout(LayoutKind.Sequential)]
    public struct WheelFrictionCurve
    {
        private float m_ExtremumSlip;
        private float m_ExtremumValue;
        private float m_AsymptoteSlip;
        private float m_AsymptoteValue;
        private float m_StiffnessFactor;

        public float extremumSlip
        {
            get { return m_ExtremumSlip; }
            set { m_ExtremumSlip = value; }
        }

        public float extremumValue
        {
            get { return m_ExtremumValue; }
            set { m_ExtremumValue = value; }
        }

        public float asymptoteSlip
        {
            get { return m_AsymptoteSlip; }
            set { m_AsymptoteSlip = value; }
        }

        public float asymptoteValue
        {
            get { return m_AsymptoteValue; }
            set { m_AsymptoteValue = value; }
        }

        public float stiffnessFactor
        {
            get { return m_StiffnessFactor; }
            set { m_StiffnessFactor = value; }
        }
    }

    // A wheel's ground contact (72 bytes: the collider reference sits on an
    // 8-byte boundary).
    [StructLayout(LayoutKind.Sequential)]
    public struct WheelGroundHit
    {
        private Vector3 m_Point;
        private Vector3 m_Normal;
        private Vector3 m_ForwardDir;
        private Vector3 m_SidewaysDir;
        private float m_Force;
        private float m_ForwardSlip;
        private float m_SidewaysSlip;
        private Collider m_Collider;

        public Vector3 point
        {
            get { return m_Point; }
            set { m_Point = value; }
        }

        public Vector3 normal
        {
            get { return m_Normal; }
            set { m_Normal = value; }
        }

        public Vector3 forwardDir
        {
            get { return m_ForwardDir; }
            set { m_ForwardDir = value; }
        }

        public Vector3 sidewaysDir
        {
            get { return m_SidewaysDir; }
            set { m_SidewaysDir = value; }
        }

        // The suspension's push.
        public float force
        {
            get { return m_Force; }
            set { m_Force = value; }
        }

        public float forwardSlip
        {
            get { return m_ForwardSlip; }
            set { m_ForwardSlip = value; }
        }

        public float sidewaysSlip
        {
            get { return m_SidewaysSlip; }
            set { m_SidewaysSlip = value; }
        }

        public Collider collider
        {
            get { return m_Collider; }
            set { m_Collider = value; }
        }
    }
}

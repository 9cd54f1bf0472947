using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // A joint's motor: it turns towards the target velocity with at most the
    // force; a free-spinning motor only drives, never brakes.
    [StructLayout(LayoutKind.Sequential)]
    public struct JointMotor
    {
        private float m_TargetVelocity;
        private float m_Force;
        private byte m_FreeSpin;

        public float targetVelocity
        {
            get { return m_TargetVelocity; }
            set { m_TargetVelocity = value; }
        }

        public float force
        {
            get { return m_Force; }
            set { m_Force = value; }
        }

        public bool freeSpin
        {
            get { return m_FreeSpin != 0; }
            set { m_FreeSpin = (byte)(value ? 1 : 0); }
        }
    }

    // A spring towards a target position (degrees for a hinge).
    [StructLayout(LayoutKind.Sequential)]
    public struct JointSpring
    {
        public float spring;
        public float damper;
        public float targetPosition;
    }

    // A hinge's limits in degrees. The third and sixth fields, the kit's
    // hardness of each stop, travel with the record unnamed.
    [StructLayout(LayoutKind.Sequential)]
    public struct JointLimits
    {
        private float m_Min;
        private float m_MinBounce;
        private float m_MinHardness;
        private float m_Max;
        private float m_MaxBounce;
        private float m_MaxHardness;

        public float min
        {
            get { return m_Min; }
            set { m_Min = value; }
        }

        public float minBounce
        {
            get { return m_MinBounce; }
            set { m_MinBounce = value; }
        }

        public float max
        {
            get { return m_Max; }
            set { m_Max = value; }
        }

        public float maxBounce
        {
            get { return m_MaxBounce; }
            set { m_MaxBounce = value; }
        }
    }

    // A limit of the character and configurable joints: degrees, or metres
    // for the linear limit; with a spring the limit is soft.
    [StructLayout(LayoutKind.Sequential)]
    public struct SoftJointLimit
    {
        private float m_Limit;
        private float m_Bounciness;
        private float m_Spring;
        private float m_Damper;

        public float limit
        {
            get { return m_Limit; }
            set { m_Limit = value; }
        }

        public float spring
        {
            get { return m_Spring; }
            set { m_Spring = value; }
        }

        public float damper
        {
            get { return m_Damper; }
            set { m_Damper = value; }
        }

        public float bounciness
        {
            get { return m_Bounciness; }
            set { m_Bounciness = value; }
        }

        // A second name of bounciness.
        public float bouncyness
        {
            get { return m_Bounciness; }
            set { m_Bounciness = value; }
        }
    }

    // A drive of a configurable or character joint: a spring and damper
    // towards the target, with at most the maximum force.
    [StructLayout(LayoutKind.Sequential)]
    public struct JointDrive
    {
        private int m_Mode;
        private float m_PositionSpring;
        private float m_PositionDamper;
        private float m_MaximumForce;

        public JointDriveKind mode
        {
            get { return (JointDriveKind)m_Mode; }
            set { m_Mode = (int)value; }
        }

        public float positionSpring
        {
            get { return m_PositionSpring; }
            set { m_PositionSpring = value; }
        }

        public float positionDamper
        {
            get { return m_PositionDamper; }
            set { m_PositionDamper = value; }
        }

        public float maximumForce
        {
            get { return m_MaximumForce; }
            set { m_MaximumForce = value; }
        }
    }
}

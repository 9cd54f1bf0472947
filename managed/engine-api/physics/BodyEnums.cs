namespace OrrexEngine
{
    // How a force or torque call acts: the physics kit's force modes.
    public enum ForceApplyMode
    {
        Force = 0,
        Impulse = 1,
        VelocityChange = 2,
        SmoothImpulse = 3,
        SmoothVelocityChange = 4,
        Acceleration = 5,
    }

    // The axes a body may not move along or turn about; other bits are dropped.
    public enum BodyConstraintFlags
    {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezePosition = 14,
        FreezeRotation = 112,
        FreezeAll = 126,
    }

    // Continuous detection sweeps the body's shapes between steps.
    public enum CollisionDetectionKind
    {
        Discrete = 0,
        Continuous = 1,
    }

    // How a body's transform follows it between fixed steps.
    public enum BodyInterpolation
    {
        None = 0,
        Interpolate = 1,
        Extrapolate = 2,
    }
}

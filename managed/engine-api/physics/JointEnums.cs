namespace OrrexEngine
{
    // The drive type bits of a JointDrive: what the drive pulls towards.
    public enum JointDriveKind
    {
        None = 0,
        Position = 1,
        Velocity = 2,
        PositionAndVelocity = 3,
    }

    // The motion of one degree of freedom of a configurable joint.
    public enum JointMotionKind
    {
        Locked = 0,
        Limited = 1,
        Free = 2,
    }

    // How a configurable joint pulls a body back that strays from it.
    public enum JointProjection
    {
        None = 0,
        PositionOnly = 1,
    }

    // XYAndZ: the rotation driven by angularXDrive and angularYZDrive; Slerp:
    // by slerpDrive.
    public enum RotationDriveMode
    {
        XYAndZ = 0,
        Slerp = 1,
    }
}

namespace OrrexEngine
{
    // A simulated body: motion state, mass properties, switches, forces,
    // sleeping, kinematic moves and sweeps. The properties are generated from
    // the physics manifest, and so are the methods over its internal calls;
    // vectors and rotations cross by reference.
    public partial class Rigidbody : Component
    {
        public Rigidbody()
        {
        }

        public void AddForce(float x, float y, float z)
        {
            AddForce(x, y, z, ForceApplyMode.Force);
        }

        public void AddForce(float x, float y, float z, ForceApplyMode mode)
        {
            AddForce(new Vector3(x, y, z), mode);
        }

        public void AddRelativeForce(float x, float y, float z)
        {
            AddRelativeForce(x, y, z, ForceApplyMode.Force);
        }

        public void AddRelativeForce(float x, float y, float z, ForceApplyMode mode)
        {
            AddRelativeForce(new Vector3(x, y, z), mode);
        }

        public void AddTorque(float x, float y, float z)
        {
            AddTorque(x, y, z, ForceApplyMode.Force);
        }

        public void AddTorque(float x, float y, float z, ForceApplyMode mode)
        {
            AddTorque(new Vector3(x, y, z), mode);
        }

        public void AddRelativeTorque(float x, float y, float z)
        {
            AddRelativeTorque(x, y, z, ForceApplyMode.Force);
        }

        public void AddRelativeTorque(float x, float y, float z, ForceApplyMode mode)
        {
            AddRelativeTorque(new Vector3(x, y, z), mode);
        }

        public void SetMaxAngularVelocity(float a)
        {
            maxAngularVelocity = a;
        }
    }
}

namespace OrrexEngine
{
    // Pushes its game object's body with the same forces and torques at every
    // fixed step while enabled. Its four vectors are generated properties.
    public partial class ConstantForce : Behaviour
    {
        public ConstantForce()
        {
        }
    }
}

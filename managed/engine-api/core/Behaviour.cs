namespace OrrexEngine
{
    // A component that can be enabled and disabled.
    public class Behaviour : Component
    {
    }
}

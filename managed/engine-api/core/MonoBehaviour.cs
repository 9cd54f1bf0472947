namespace OrrexEngine
{
    // Base class of every script component.
    public class MonoBehaviour : Behaviour
    {
        public MonoBehaviour()
        {
        }
    }
}

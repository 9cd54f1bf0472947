namespace OrrexEngine
{
    // Base of every component wrapper; a component lives on one game object.
    public class Component : Object
    {
        public Component()
        {
        }
    }
}

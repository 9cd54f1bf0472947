using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    public class GameObject : Object
    {
        public GameObject(string name)
        {
            Internal_CreateGameObject(this, name);
        }

        // The engine names the object "New Game Object".
        public GameObject()
        {
            Internal_CreateGameObject(this, null);
        }

        // Creates the native game object and binds the object under
        // construction to it as its wrapper.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateGameObject(GameObject mono, string name);

        public GameObject gameObject
        {
            get { return this; }
        }
    }
}

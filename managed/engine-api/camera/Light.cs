using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A light component: its kind, colour, reach and the layers it lights.
    // The properties come from the manifest; written here are the light-list
    // query and three legacy properties that hold nothing.
    public partial class Light : Behaviour
    {
        public Light()
        {
        }

        // The enabled lights of the scene of that kind whose culling mask has
        // the layer's bit, in the scene's order; empty (never null) for a
        // layer outside 0..31.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Light[] GetLights(LightType type, int layer);

        public float legacyFloat1 { get { return 0f; } set { } }

        public float legacyFloat2 { get { return 0f; } set { } }

        public bool legacyFlag { get { return true; } set { } }
    }
}

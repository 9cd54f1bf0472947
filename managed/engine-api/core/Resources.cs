using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Loaded objects and assets.
    public sealed class Resources
    {
        // Every loaded object of the type: assets, inactive and hidden ones too.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);
    }
}

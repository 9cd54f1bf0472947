using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A component that can be enabled and disabled.
    public class Behaviour : Component
    {
        // A disabled behaviour gets no updates.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}

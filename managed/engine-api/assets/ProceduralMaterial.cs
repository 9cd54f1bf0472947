using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A material whose textures are generated; this player never rebuilds
    // them.
    public sealed partial class ProceduralMaterial : Material
    {
        internal ProceduralMaterial() : base("")
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopRebuilds();
    }
}

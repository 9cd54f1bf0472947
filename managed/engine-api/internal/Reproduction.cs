using System.Runtime.CompilerServices;

namespace OrrexEngineInternal
{
    // Reproduction helpers of internal development builds; this player
    // refuses them.
    public sealed partial class Reproduction
    {
        public Reproduction()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot();
    }
}

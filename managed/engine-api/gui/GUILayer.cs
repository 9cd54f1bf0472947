using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // On a camera: draws the GUI elements and finds the top-most one under a
    // screen point (window pixels, origin lower left), or null.
    public sealed partial class GUILayer : Behaviour
    {
        public GUILayer()
        {
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}

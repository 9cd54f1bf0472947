using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The base of the screen-space pictures and labels a camera's GUI layer
    // draws. Positions are window pixels, origin lower left; without a
    // camera the whole window is measured.
    public partial class GUIElement : Behaviour
    {
        public GUIElement()
        {
        }

        public bool HitTest(Vector3 screenPosition)
        {
            return HitTest(screenPosition, null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Rect GetScreenRect(Camera camera);

        public Rect GetScreenRect()
        {
            return GetScreenRect(null);
        }
    }
}

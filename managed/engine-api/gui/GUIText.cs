using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A text label in screen space; its settings come from the manifest.
    public sealed partial class GUIText : GUIElement
    {
        public GUIText()
        {
        }

        // The text's shift from its position, in pixels.
        public Vector2 pixelOffset
        {
            get
            {
                Vector2 offset;
                Internal_GetPixelOffset(out offset);
                return offset;
            }
            set { Internal_SetPixelOffset(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetPixelOffset(out Vector2 output);
    }
}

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

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        private void Internal_SetPixelOffset(Vector2 offset)
        {
            INTERNAL_CALL_Internal_SetPixelOffset(this, ref offset);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_SetPixelOffset(GUIText self, ref Vector2 offset);
    }
}

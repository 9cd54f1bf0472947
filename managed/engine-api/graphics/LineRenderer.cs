using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A polyline drawn as a ribbon facing the camera, its width and colour
    // running from the first point to the last. A line of fewer than two
    // points is not drawn. useWorldSpace comes from the manifest.
    public partial class LineRenderer : Renderer
    {
        public LineRenderer()
        {
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void SetWidth(float start, float end) { INTERNAL_CALL_SetWidth(this, start, end); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetWidth(LineRenderer self, float start, float end);

        // Channels are clamped to 0..1 and stored as bytes.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void SetColors(Color start, Color end) { INTERNAL_CALL_SetColors(this, ref start, ref end); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetColors(LineRenderer self, ref Color start, ref Color end);

        // New points are at the origin; a negative count keeps none.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void SetVertexCount(int count) { INTERNAL_CALL_SetVertexCount(this, count); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetVertexCount(LineRenderer self, int count);

        // An index outside the points logs "LineRenderer.SetPosition index
        // out of bounds!" and changes nothing.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void SetPosition(int index, Vector3 position) { INTERNAL_CALL_SetPosition(this, index, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetPosition(LineRenderer self, int index, ref Vector3 position);
    }
}

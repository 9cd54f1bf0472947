using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Baked light probes: positions and, per probe, 27 coefficients (9 for
    // each colour channel). The properties come from the manifest.
    public sealed partial class LightProbes : Object
    {
        public LightProbes()
        {
        }

        // The lighting at position into coefficients, which must hold 27
        // floats; renderer (may be null) keeps the cell the search ended in.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public void GetInterpolatedLightProbe(Vector3 position, Renderer renderer, float[] coefficients)
        {
            INTERNAL_CALL_GetInterpolatedLightProbe(this, ref position, renderer, coefficients);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_GetInterpolatedLightProbe(LightProbes self, ref Vector3 position,
            Renderer renderer, float[] coefficients);
    }
}

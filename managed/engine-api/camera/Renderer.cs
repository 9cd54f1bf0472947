using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The base of every renderer component: whether and how its object is
    // drawn, its lightmap and light-probe settings, its bounds and matrices.
    public partial class Renderer : Component
    {
        public Renderer()
        {
        }

        // The submesh drawn for a material; the material list grows to fit.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetSubsetIndex(int index, int subSetIndexForMaterial);

        // The renderer keeps a copy of the block; null removes it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPropertyBlock(MaterialPropertyBlock properties);

        // Draws the renderer's submesh now with the pass Material.SetPass
        // made current.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Render(int materialIndex);
    }
}

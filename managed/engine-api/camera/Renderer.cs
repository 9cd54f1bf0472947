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

        // A disabled renderer is not drawn.
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool castShadows
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool receiveShadows
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool useLightProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Where light probes are sampled; null for the bounds' centre.
        public extern Transform lightProbeAnchor
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The space of a static batch's combined mesh; null for world space.
        public extern Transform staticBatchRootTransform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // -1 for none; at most 255.
        public extern int lightmapIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Lightmap UV scale (x, y) and offset (z, w).
        public Vector4 lightmapTilingOffset
        {
            get { Vector4 value = new Vector4(); INTERNAL_get_lightmapTilingOffset(out value); return value; }
            set { INTERNAL_set_lightmapTilingOffset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_lightmapTilingOffset(out Vector4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_lightmapTilingOffset(ref Vector4 value);

        // Whether some camera sees it.
        public extern bool isVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // World-space bounds.
        public extern Bounds bounds
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public Matrix4x4 localToWorldMatrix
        {
            get { Matrix4x4 value = new Matrix4x4(); INTERNAL_get_localToWorldMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

        public Matrix4x4 worldToLocalMatrix
        {
            get { Matrix4x4 value = new Matrix4x4(); INTERNAL_get_worldToLocalMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);

        public extern bool isPartOfStaticBatch
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // 0 when not statically batched.
        public extern int staticBatchIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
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

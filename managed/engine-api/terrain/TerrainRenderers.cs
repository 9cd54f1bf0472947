using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // The handles through which a terrain owns its native renderers. Each
    // holds its renderer from its constructor until Dispose (or Cleanup); a
    // call after that raises NullReferenceException. No finaliser: the owner
    // releases them.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class TerrainRenderer
    {
#pragma warning disable 169, 649
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public TerrainRenderer(int instanceID, TerrainData terrainData, Vector3 position, int lightmapIndex)
        {
            Internal_Create(instanceID, terrainData, position, lightmapIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadPrecomputedError();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadBounds();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadAll();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_RenderStep1(Camera camera, int maxLodLevel, float tau, float splatDistance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderStep2();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderStep3(Camera camera, int layer, bool castShadows);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetNeighbors(TerrainRenderer left, TerrainRenderer top, TerrainRenderer right, TerrainRenderer bottom);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetLightmapSize(int lightmapSize);

        public void RenderStep1(Camera camera, int maxLodLevel, float pixelError, float basemapDistance, int layer)
        {
            Internal_RenderStep1(camera, maxLodLevel, pixelError, basemapDistance);
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class DetailRenderer
    {
#pragma warning disable 169, 649
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public DetailRenderer(TerrainData terrainData, Vector3 position, int lightmapIndex)
        {
            Internal_Create(terrainData, position, lightmapIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Render(Camera camera, float viewDistance, int layer, float detailDensity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadAllDetails();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadDirtyDetails();
    }

    // What TreeRenderer.Render hands its internal call, in this order.
    internal struct TreeRenderParameters
    {
        public Camera camera;
        public Light[] lights;
        public float meshDistance;
        public float maxDistance;
        public float crossFadeLength;
        public int maxMeshCount;
        public int layer;
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class TreeRenderer
    {
#pragma warning disable 169, 649
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public TreeRenderer(TerrainData terrainData, Vector3 position, int lightmapIndex)
        {
            Internal_Create(terrainData, position, lightmapIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ReloadTrees();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InvalidateImposters();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Render(ref TreeRenderParameters parameters);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderShadowCasters(Light light, Camera camera, float distance, int maxMeshCount, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InjectTree(ref TreeInstance newTree);
        public void Render(Camera camera, Light[] lights, float meshDistance, float maxDistance, float crossFadeLength, int maxMeshCount, int layer)
        {
            TreeRenderParameters parameters = new TreeRenderParameters();
            parameters.camera = camera;
            parameters.lights = lights;
            parameters.meshDistance = meshDistance;
            parameters.maxDistance = maxDistance;
            parameters.crossFadeLength = crossFadeLength;
            parameters.maxMeshCount = maxMeshCount;
            parameters.layer = layer;
            Render(ref parameters);
        }
    }
}

using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The terrain asset: its height grid, splat maps, detail layers and
    // trees, all held natively. Two-dimensional arrays are [y, x], alpha
    // maps [y, x, layer]. Properties without logic are generated.
    public sealed partial class TerrainData : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern TerrainData();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasUser(GameObject user);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddUser(GameObject user);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveUser(GameObject user);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetAdjustedSize(int size);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetHeight(int x, int y);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float[,] GetHeights(int xBase, int yBase, int width, int height);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetHeights(int xBase, int yBase, int width, int height, float[,] heights);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetHeightsDelayLOD(int xBase, int yBase, int width, int height, float[,] heights);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] ComputeDelayedLod();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetInterpolatedHeight(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector3 GetInterpolatedNormal(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetSteepness(float x, float y);

        // Both ends are compared inclusively: a block ending at the map's
        // edge fits.
        public void SetHeights(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new NullReferenceException();
            int w = heights.GetLength(1);
            int h = heights.GetLength(0);
            if (xBase + w > heightmapWidth || xBase < 0 || yBase < 0 || yBase + h > heightmapHeight)
                throw new ArgumentException(String.Format(
                    "X or Y base out of bounds. Setting up to {0}x{1} while map size is {2}x{3}",
                    xBase + heights.GetLength(1), yBase + heights.GetLength(0), heightmapWidth, heightmapHeight));
            Internal_SetHeights(xBase, yBase, w, h, heights);
        }

        public void SetHeightsDelayLOD(int xBase, int yBase, float[,] heights)
        {
            Internal_SetHeightsDelayLOD(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture2D GetAlphamapTexture(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float[,,] GetAlphamaps(int x, int y, int width, int height);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetAlphamaps(int x, int y, int width, int height, float[,,] map);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetBasemapDirty(bool dirty);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool RecalculateBasemapIfDirty();

        public void SetAlphamaps(int x, int y, float[,,] map)
        {
            if (map.GetLength(2) != alphamapLayers)
                throw new ArgumentException(String.Format("Float array size wrong (layers should be {0})", alphamapLayers));
            Internal_SetAlphamaps(x, y, map.GetLength(1), map.GetLength(0), map);
        }

        public Texture2D[] alphamapTextures
        {
            get
            {
                Texture2D[] textures = new Texture2D[alphamapTextureCount];
                for (int i = 0; i < textures.Length; i++)
                    textures[i] = GetAlphamapTexture(i);
                return textures;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetDetailResolution(int detailResolution, int resolutionPerPatch);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[,] GetDetailLayer(int xBase, int yBase, int width, int height, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetDetailLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex, int[,] data);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveDetailPrototype(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RefreshPrototypes();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ResetDirtyDetails();

        public void SetDetailLayer(int xBase, int yBase, int layer, int[,] details)
        {
            Internal_SetDetailLayer(xBase, yBase, details.GetLength(1), details.GetLength(0), layer, details);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasTreeInstances();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddTree(ref TreeInstance tree);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateTreePositions();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveTreePrototype(int index);
    }
}

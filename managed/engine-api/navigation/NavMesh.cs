using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Queries on the scene's navigation mesh and its layers. Without a mesh
    // the queries answer "nothing found" and log nothing.
    public sealed partial class NavMesh
    {
        public NavMesh()
        {
        }

        public static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int passableMask, NavMeshPath path)
        {
            path.ClearCorners();
            return CalculatePathInternal(sourcePosition, targetPosition, passableMask, path);
        }

        // Layers 0..31; others log "Index out of bounds" (the cost reads 0).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLayerCost(int layer, float cost);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetLayerCost(int layer);

        // The first layer of exactly that name, or -1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetNavMeshLayerFromName(string layerName);
    }
}

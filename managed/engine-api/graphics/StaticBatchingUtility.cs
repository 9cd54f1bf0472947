using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Merges the meshes of game objects that share materials into combined
    // meshes the renderers then draw in fewer calls. The objects must not
    // move afterwards: their vertices are placed once, relative to the root.
    public partial class StaticBatchingUtility
    {
        public StaticBatchingUtility()
        {
        }

        // Every game object below the root (the root's own included), or of
        // the whole scene when the root is null.
        public static void Combine(GameObject staticBatchRoot)
        {
            StaticBatchingCombiner.Combine(staticBatchRoot, true);
        }

        // The given objects; the array is sorted in place.
        public static void Combine(GameObject[] gameObjects, GameObject staticBatchRoot)
        {
            StaticBatchingCombiner.CombineGameObjects(gameObjects, staticBatchRoot, true);
        }

        // A new mesh of the records' meshes' vertices, moved by their matrices,
        // without submeshes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Mesh InternalCombineVertices(MeshInstance[] meshes, string meshName);

        // One submesh of combinedMesh per record, in record order.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalCombineIndices(SubMeshInstance[] submeshes, bool generateStrips,
            Mesh combinedMesh);
    }
}

using System.Runtime.CompilerServices;
using OrrexEngine;

namespace OrrexTesting
{
    // What the terrain tests read natively; the test runner binds these.
    public static class TerrainFixtures
    {
        // The billboard distance the tree renderer's last render used after
        // its clamps; 0 until it has rendered trees.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float TreeRenderDistance(TreeRenderer renderer);

        // The terrain collider the data's heightmap lists first: the one
        // built last; null for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Collider FirstHeightmapCollider(TerrainData data);
    }
}

using System.Collections.Generic;

// Stands in for the engine's terrain cull when loaded in the engine's slot:
// each call's culling mask is recorded for the native test.
namespace OrrexEngine
{
    public sealed class Terrain
    {
        private static readonly List<int> s_Masks = new List<int>();

        public static void CullAllTerrains(int cullingMask)
        {
            s_Masks.Add(cullingMask);
        }

        // The masks of the calls since the last take, comma-separated.
        public static string TakeCulledMasks()
        {
            string text = string.Join(",", s_Masks);
            s_Masks.Clear();
            return text;
        }
    }
}

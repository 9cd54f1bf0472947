using System;

namespace OrrexEngine
{
    // How the detail renderer draws a detail prototype; only the native
    // renderer interprets the values.
    public enum DetailRenderMode
    {
        GrassBillboard = 0,
        VertexLit = 1,
        Grass = 2,
    }

    // What changed in a terrain data, as its users hear it in "OnTerrainChanged".
    [Flags]
    public enum TerrainChangedFlags
    {
        HeightsChanged = 1,
        TreesChanged = 2,
        HeightsChangedDeferred = 4,
        FlushNow = 8,
        DetailsChanged = 16,
    }
}

namespace OrrexEngine
{
    // Only the tree renderer interprets the wind zone's mode.
    public enum WindZoneMode
    {
        Directional = 0,
        Spherical = 1,
    }
}

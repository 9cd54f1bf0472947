namespace OrrexEngine
{
    // How the scene's lightmaps are used: one per object, a far and a near
    // pair, or with directional data.
    public enum LightmapsMode
    {
        Single = 0,
        Dual = 1,
        Directional = 2
    }

    // The scene's baked lighting: its lightmaps and light probes. The
    // properties come from the manifest.
    public sealed partial class LightmapSettings
    {
        public LightmapSettings()
        {
        }
    }
}

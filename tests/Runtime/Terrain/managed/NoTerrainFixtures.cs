// An assembly without OrrexEngine.Terrain, loaded in the engine's slot so
// that the host finds no terrain cull.
namespace OrrexEngine
{
    public static class NoTerrainHere
    {
    }
}

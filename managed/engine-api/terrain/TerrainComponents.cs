namespace OrrexEngine
{
    // Wind for trees, along the zone's forward axis or out from its centre.
    // The six values are generated properties, stored without clamping.
    public sealed partial class WindZone : Component
    {
        public WindZone()
        {
        }
    }

    // On a tree game object; this player keeps no tree data, so data reads null.
    public sealed partial class Tree : Component
    {
        public Tree()
        {
        }
    }

    // The collider of a terrain, built from its terrainData.
    public sealed partial class TerrainCollider : Collider
    {
        public TerrainCollider()
        {
        }
    }
}

namespace OrrexEngine
{
    // Joins two places the mesh does not connect; agents may cross it while
    // it is activated.
    public sealed partial class OffMeshLink : Component
    {
        public OffMeshLink()
        {
        }
    }
}

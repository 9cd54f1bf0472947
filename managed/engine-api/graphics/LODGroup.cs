namespace OrrexEngine
{
    // Levels of detail of a group of renderers, chosen by the group's size
    // on screen. The properties come from the manifest.
    public sealed partial class LODGroup : Component
    {
        public LODGroup()
        {
        }
    }
}

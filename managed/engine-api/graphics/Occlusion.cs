namespace OrrexEngine
{
    // A box of the scene the occlusion data covers. The properties come from
    // the manifest.
    public sealed partial class OcclusionArea : Component
    {
        public OcclusionArea()
        {
        }
    }

    // A door of the occlusion data: a closed portal hides what lies behind it.
    public sealed partial class OcclusionPortal : Component
    {
        public OcclusionPortal()
        {
        }
    }
}

namespace OrrexEngine
{
    // Draws its mesh deformed by the bone transforms, each vertex by its bone
    // weights. bones, quality, sharedMesh, updateWhenOffscreen and
    // localBounds come from the manifest.
    public partial class SkinnedMeshRenderer : Renderer
    {
        public SkinnedMeshRenderer()
        {
        }

        // Skinning here always is the legacy kind; setting it changes nothing.
        public bool legacySkinningFlag
        {
            get { return true; }
            set { }
        }
    }
}

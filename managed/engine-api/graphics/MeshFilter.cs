namespace OrrexEngine
{
    // Hands its mesh to the renderer of its game object. sharedMesh is the
    // mesh as assigned; mesh is the filter's own copy of it, made on first
    // read, which then becomes the filter's mesh. Both come from the manifest.
    public partial class MeshFilter : Component
    {
        public MeshFilter()
        {
        }
    }
}

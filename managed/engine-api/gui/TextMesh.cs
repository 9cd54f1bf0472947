namespace OrrexEngine
{
    // A string laid out into a mesh that the game object's mesh renderer
    // draws in the world; every setting comes from the manifest, and a
    // setter that changes a value rebuilds the mesh at once.
    public sealed partial class TextMesh : Component
    {
        public TextMesh()
        {
        }
    }
}

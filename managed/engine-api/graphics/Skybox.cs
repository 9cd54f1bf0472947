namespace OrrexEngine
{
    // A camera's own skybox material; material comes from the manifest.
    public partial class Skybox : Behaviour
    {
        public Skybox()
        {
        }
    }
}

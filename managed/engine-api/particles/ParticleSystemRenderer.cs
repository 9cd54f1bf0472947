namespace OrrexEngine
{
    // How the particles of a ParticleSystem are drawn. Its properties are
    // generated from the manifest.
    public sealed partial class ParticleSystemRenderer : Renderer
    {
        public ParticleSystemRenderer()
        {
        }
    }
}

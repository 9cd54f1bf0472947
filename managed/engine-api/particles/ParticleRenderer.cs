namespace OrrexEngine
{
    // Draws the particles of the legacy emitter beside it. The other
    // properties are generated from the manifest.
    public sealed partial class ParticleRenderer : Renderer
    {
        public ParticleRenderer()
        {
        }

        // Older names of two settings.
        public int legacyUvAnimationXTile { get { return uvAnimationXTile; } set { uvAnimationXTile = value; } }
        public float legacyMaxParticleSize { get { return maxParticleSize; } set { maxParticleSize = value; } }

        // Settings that no longer do anything: they read 0 and ignore writes.
        public int legacyInertSetting1 { get { return 0; } set { } }
        public int legacyInertSetting2 { get { return 0; } set { } }
        public int legacyInertSetting3 { get { return 0; } set { } }
    }
}

namespace OrrexEngine
{
    // Moves, turns, grows and colours the particles of the legacy emitter
    // beside it. Its properties are generated from the manifest.
    public sealed partial class ParticleAnimator : Component
    {
        public ParticleAnimator()
        {
        }
    }
}

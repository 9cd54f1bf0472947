namespace OrrexEngine
{
    // Where probes are baked; the player keeps no positions.
    public sealed partial class LightProbeGroup : Component
    {
        public LightProbeGroup()
        {
        }
    }
}

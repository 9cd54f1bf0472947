namespace OrrexEngine
{
    // Baked light probes: positions and, per probe, 27 coefficients (9 for
    // each colour channel). The properties come from the manifest.
    public sealed partial class LightProbes : Object
    {
        public LightProbes()
        {
        }
    }
}

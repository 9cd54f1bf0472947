namespace OrrexEngine
{
    // The player's quality settings; activeColorSpace comes from the manifest.
    public sealed partial class QualitySettings : Object
    {
    }
}

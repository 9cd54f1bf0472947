namespace OrrexEngine
{
    // Shows a flare at its game object; flare, colour and brightness come
    // from the manifest and refresh a flare on screen at once.
    public partial class LensFlare : Behaviour
    {
        public LensFlare()
        {
        }
    }
}

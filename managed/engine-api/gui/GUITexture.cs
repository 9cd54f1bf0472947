namespace OrrexEngine
{
    // A texture drawn as a screen rectangle; its colour, texture and pixel
    // inset come from the manifest.
    public sealed partial class GUITexture : GUIElement
    {
        public GUITexture()
        {
        }
    }
}

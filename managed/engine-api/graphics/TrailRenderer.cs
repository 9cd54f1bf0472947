namespace OrrexEngine
{
    // A fading ribbon behind a moving object; time, widths and autodestruct
    // come from the manifest and are stored as given.
    public partial class TrailRenderer : Renderer
    {
        public TrailRenderer()
        {
        }
    }
}

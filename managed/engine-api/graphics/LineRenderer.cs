namespace OrrexEngine
{
    // A polyline drawn as a ribbon facing the camera, its width and colour
    // running from the first point to the last. A line of fewer than two
    // points is not drawn. useWorldSpace comes from the manifest.
    public partial class LineRenderer : Renderer
    {
        public LineRenderer()
        {
        }
    }
}

namespace OrrexEngine
{
    // On a camera: draws the GUI elements and finds the top-most one under a
    // screen point (window pixels, origin lower left), or null.
    public sealed partial class GUILayer : Behaviour
    {
        public GUILayer()
        {
        }
    }
}

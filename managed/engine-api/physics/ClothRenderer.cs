namespace OrrexEngine
{
    // Draws its game object's interactive cloth.
    public partial class ClothRenderer : Renderer
    {
        public ClothRenderer()
        {
        }
    }
}

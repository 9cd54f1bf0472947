using OrrexEngine;

// The player's photo drawn whole on an object: its material takes the
// picture and its mesh becomes a quad over the whole texture facing the
// view. The object's own quad maps an atlas frame's rectangle, which would
// show a few texels of the photo at most.
public static class PhotoPicture
{
    // [Units: world units] The height of a placed item's part picture, the
    // item list's picture well; its width comes from the part's x scale,
    // which carries the photo's proportion.
    public const float PartHeight = 32f;
    // [Units: world units] The height of the placed photo in the garden
    // (part B), big enough to make out what the photo shows.
    public const float GardenHeight = 96f;

    static readonly int[] s_Triangles = { 0, 2, 1, 2, 3, 1 };

    // width x height in the object's own units, centred on it. A null
    // texture or an object without a mesh filter and renderer is logged and
    // left as it is.
    public static void Show(GameObject target, Texture texture, float width, float height)
    {
        MeshFilter filter = target != null ? target.GetComponent<MeshFilter>() : null;
        if (texture == null || filter == null || target.renderer == null)
        {
            Debug.LogError("PhotoPicture: nothing to draw " + (texture == null ? "no picture" : "the picture") + " on "
                           + (target != null ? target.name : "no object"));
            return;
        }
        Mesh mesh = new Mesh();
        mesh.name = "photo/" + target.name;
        float x = width * 0.5f, y = height * 0.5f;
        mesh.vertices = new Vector3[] { new Vector3(-x, -y, 0f), new Vector3(x, -y, 0f), new Vector3(-x, y, 0f), new Vector3(x, y, 0f) };
        // A loaded picture keeps its bottom row first, at v 0, as every
        // texture does (a ramp hid a flipped photo; a garden does not).
        mesh.uv = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
        mesh.colors = new Color[] { Color.white, Color.white, Color.white, Color.white };
        mesh.triangles = s_Triangles;
        mesh.RecalculateBounds();
        filter.sharedMesh = mesh;
        target.renderer.material.mainTexture = texture;
    }

    // A part of a placed item: as tall as the picture well.
    public static void ShowOnPart(GameObject part, Texture texture)
    {
        Show(part, texture, PartHeight, PartHeight);
    }

    // The item's part in the garden.
    public static void ShowInGarden(GameObject part, Texture texture)
    {
        Show(part, texture, GardenHeight, GardenHeight);
    }
}

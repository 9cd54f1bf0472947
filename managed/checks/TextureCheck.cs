using System.Collections;
using System.Globalization;
using OrrexEngine;

// The script texture check: paints a texture for the first quad, renders the
// "Offscreen" camera into a texture shown on the second, tints the third with
// a property block, reads a screen pixel back and round-trips the painted
// texture through PNG bytes.
public class TextureCheck : MonoBehaviour
{
    Texture2D painted;

    IEnumerator Start()
    {
        painted = new Texture2D(4, 4);
        painted.SetPixels32(Filled(16, new Color32(255, 128, 0, 255)));
        painted.filterMode = 0;
        painted.Apply();
        Material paint = new Material(Shader.Find("RenderChecks/ScriptTexture"));
        paint.mainTexture = painted;
        GameObject.Find("Painted").renderer.material = paint;

        RenderTexture target = new RenderTexture(64, 64, 16);
        GameObject.Find("Offscreen").camera.targetTexture = target;
        GameObject.Find("Offscreen View").renderer.material.mainTexture = target;

        Renderer blocked = GameObject.Find("Blocked").renderer;
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        block.AddColor("_Color", new Color(0f, 1f, 0f, 1f));
        blocked.SetPropertyBlock(block);
        // The renderer draws with its copy once the block is gone.
        block = null;
        System.GC.Collect();
        System.GC.WaitForPendingFinalizers();
        Color shared = blocked.sharedMaterial.color;
        Debug.Log("TextureCheck: shared colour " + F(shared.r) + " " + F(shared.g) + " " + F(shared.b));

        Texture2D loaded = new Texture2D(1, 1);
        loaded.LoadImage(painted.EncodeToPNG());
        Color32[] before = painted.GetPixels32();
        Color32[] after = loaded.GetPixels32();
        int same = 0;
        for (int i = 0; i < before.Length && i < after.Length; i++)
            if (before[i].r == after[i].r && before[i].g == after[i].g && before[i].b == after[i].b && before[i].a == after[i].a)
                same++;
        Debug.Log("TextureCheck: PNG round trip " + same + " of " + before.Length + " pixels");

        yield return null;
        yield return new WaitForEndOfFrame();
        Texture2D pixel = new Texture2D(1, 1);
        pixel.ReadPixels(new Rect(400f, 200f, 1f, 1f), 0, 0);
        Color32 read = pixel.GetPixel(0, 0);
        Debug.Log("TextureCheck: read back " + read.r + " " + read.g + " " + read.b);
    }

    static Color32[] Filled(int count, Color32 colour)
    {
        Color32[] colours = new Color32[count];
        for (int i = 0; i < count; i++)
            colours[i] = colour;
        return colours;
    }

    static string F(float value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }
}

using OrrexEngine;

// An image effect: the camera's frame tinted by a red material.
public class TintEffect : MonoBehaviour
{
    Material tint;

    void Start()
    {
        tint = new Material(Shader.Find("RenderChecks/Tint"));
        tint.SetColor("_Color", new Color(1f, 0f, 0f, 1f));
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination, tint);
    }
}

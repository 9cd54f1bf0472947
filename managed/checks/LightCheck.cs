using System.Globalization;
using OrrexEngine;

// The script lighting check: a red directional light made by script that
// lights only the "Warm" layer with the ambient turned black, the "Sky"
// camera's skybox given a magenta material, a green line across the bottom,
// and the quality level set past the last one.
public class LightCheck : MonoBehaviour
{
    void Start()
    {
        RenderSettings.ambientLight = new Color(0f, 0f, 0f, 1f);

        Light sun = new GameObject("Sun").AddComponent<Light>();
        sun.type = LightType.Directional;
        sun.color = new Color(1f, 0f, 0f, 1f);
        sun.intensity = 12f;
        sun.range = -5f;
        sun.spotAngle = 200f;
        Debug.Log("LightCheck: intensity " + F(sun.intensity) + " range " + F(sun.range) + " spot " + F(sun.spotAngle));
        sun.intensity = 1f;
        sun.cullingMask = 1 << 8;
        Debug.Log("LightCheck: directional lights on layer 8: " + Light.GetLights(LightType.Directional, 8).Length +
                  ", on layer 9: " + Light.GetLights(LightType.Directional, 9).Length);

        Material sky = new Material(Shader.Find("RenderChecks/Color"));
        sky.color = new Color(1f, 0f, 1f, 1f);
        GameObject.Find("Sky").GetComponent<Skybox>().material = sky;

        LineRenderer line = GameObject.Find("Line").GetComponent<LineRenderer>();
        line.useWorldSpace = true;
        line.SetVertexCount(2);
        line.SetPosition(0, new Vector3(-200f, -120f, 0f));
        line.SetPosition(1, new Vector3(200f, -120f, 0f));
        line.SetWidth(16f, 16f);
        line.SetColors(Color.green, Color.green);

        QualitySettings.SetQualityLevel(99, false);
        Debug.Log("LightCheck: quality " + QualitySettings.GetQualityLevel() + " of " + string.Join(",", QualitySettings.names) +
                  ", saved " + PlayerPrefs.GetInt("OrrexGraphicsQuality"));
    }

    static string F(float value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }
}

using System.Globalization;
using OrrexEngine;

// Holds its cloth still without gravity, then pulls it down by an external
// acceleration of the same strength; logs the simulated vertices' height
// range before and after.
public class ClothProbe : MonoBehaviour
{
    Cloth cloth;

    void Start()
    {
        cloth = GetComponent<InteractiveCloth>();
        cloth.useGravity = false;
    }

    void Update()
    {
        if (Time.frameCount == 100)
        {
            Debug.Log("cloth-check vertices " + cloth.vertices.Length);
            Report();
            cloth.externalAcceleration = new Vector3(0f, -9.81f, 0f);
        }
        else if (Time.frameCount == 300)
            Report();
    }

    void Report()
    {
        float lowest = float.MaxValue;
        float highest = float.MinValue;
        foreach (Vector3 v in cloth.vertices)
        {
            lowest = Mathf.Min(lowest, v.y);
            highest = Mathf.Max(highest, v.y);
        }
        Debug.Log("cloth-check frame " + Time.frameCount + " lowest " + F(lowest) + " highest " + F(highest));
    }

    static string F(float value)
    {
        return value.ToString("F2", CultureInfo.InvariantCulture);
    }
}

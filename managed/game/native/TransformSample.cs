using OrrexEngine;

// A world pose of a transform at one moment: position, rotation, lossy
// world scale and the time it was taken.
public class TransformSample
{
    public Vector3 position;
    public Quaternion rotation;
    public Vector3 scale;
    public float time;

    public TransformSample(Transform t)
    {
        position = t.position;
        rotation = t.rotation;
        scale = t.lossyScale;
        time = Time.time;
    }

    public void ApplyTo(Transform t)
    {
        t.position = position;
        t.rotation = rotation;
        SetWorldScale(t, scale);
    }

    // At f along from a to b (f is not clamped), turned and sized as a.
    public static void PlaceBetween(Transform t, TransformSample a, TransformSample b, float f)
    {
        t.position = a.position + (b.position - a.position) * f;
        t.rotation = a.rotation;
        SetWorldScale(t, a.scale);
    }

    // Unparented, the local scale is the world scale; the transform keeps
    // its world pose across the detach and the attach.
    static void SetWorldScale(Transform t, Vector3 scale)
    {
        Transform parent = t.parent;
        t.parent = null;
        t.localScale = scale;
        t.parent = parent;
    }
}

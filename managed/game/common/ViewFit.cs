using OrrexEngine;

// Keeps the reference phone's view (320 x 480 units about the camera) whole
// in an orthographic camera on any screen: a taller screen sees more height,
// a wider one more width, none less of either.
public class ViewFit : MonoBehaviour
{
    public float halfWidth = 160f;
    public float halfHeight = 240f;

    private Camera view;

    void Start()
    {
        view = GetComponent<Camera>();
        Fit();
    }

    // Also after a turn of the device.
    void Update()
    {
        Fit();
    }

    void Fit()
    {
        if (view == null || !view.orthographic)
            return;
        float aspect = view.aspect;
        if (!(aspect > 0f))
            return;
        float size = Mathf.Max(halfHeight, halfWidth / aspect);
        if (view.orthographicSize != size)
            view.orthographicSize = size;
    }
}

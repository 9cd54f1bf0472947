using OrrexEngine;

// Scales its object so that one local unit covers one pixel of an
// orthographic camera: a quad built in pixels shows at its own size on any
// screen. Follows the camera's size and pixel size as they change.
public class PixelScaleFitter : MonoBehaviour
{
    // None: the main camera, stored here once found.
    public Camera targetCamera;

    private Transform fitTransform;
    private float fittedSize;
    private float fittedWidth;
    private float fittedHeight;

    void Start()
    {
        fitTransform = transform;
    }

    void Update()
    {
        if (targetCamera == null)
            targetCamera = Camera.main;
        if (targetCamera == null)
            return;
        float size = targetCamera.orthographicSize;
        float width = targetCamera.pixelWidth;
        float height = targetCamera.pixelHeight;
        if (size == fittedSize && width == fittedWidth && height == fittedHeight)
            return;
        // An empty viewport has no pixel to fit to; dividing by it would
        // throw the scale to int.MinValue / 1000.
        if (width <= 0f || height <= 0f)
            return;
        // World units per pixel, cut to three decimals.
        float sx = (int)(size * 2000f * targetCamera.aspect / width) / 1000f;
        float sy = (int)(size * 2000f / height) / 1000f;
        fitTransform.localScale = new Vector3(sx, sy, fitTransform.localScale.z);
        fittedSize = size;
        fittedWidth = width;
        fittedHeight = height;
    }
}

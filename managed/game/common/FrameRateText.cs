using OrrexEngine;

// The mean frame rate (timeScale / deltaTime) over each updateInterval on
// the GUIText beside it, while counting; with showDetails, the frame's
// delta time and the smoothed one too.
public class FrameRateText : MonoBehaviour
{
    // Seconds of frame time a shown value covers.
    public float updateInterval = 0.5f;
    public bool showDetails;
    public bool counting;

    public float accumulated;
    public int frames;
    public float timeLeft;

    void Start()
    {
        if (guiText == null)
        {
            Debug.LogError("FrameRateText: " + name + " has no GUIText to show the frame rate on; switched off", this);
            enabled = false;
            return;
        }
        timeLeft = updateInterval;
    }

    void Update()
    {
        if (!counting)
            return;
        timeLeft -= Time.deltaTime;
        accumulated += Time.timeScale / Time.deltaTime;
        ++frames;
        if (timeLeft > 0f)
            return;
        float rate = accumulated / frames;
        if (showDetails)
            guiText.text = rate.ToString("F2") + " fps, frame " + Time.deltaTime + " s, smoothed " + Time.smoothDeltaTime;
        else
            guiText.text = rate.ToString("F0");
        timeLeft = updateInterval;
        accumulated = 0f;
        frames = 0;
    }

    public void Main()
    {
    }
}

using OrrexEngine;
using OrrexSpriteKit;

// The mean frame rate (timeScale / deltaTime) over each updateInterval on
// the text label beside it. It asks for 300 frames a second, so the label
// shows what the host can pace.
public class FrameRateLabel : MonoBehaviour
{
    // Seconds of frame time a shown value covers.
    public float updateInterval = 0.5f;

    public TextLabel label;
    public float accumulated;
    public int frames;
    public float timeLeft;

    void Start()
    {
        Application.targetFrameRate = 300;
        label = GetComponent<TextLabel>();
        timeLeft = updateInterval;
    }

    void Update()
    {
        timeLeft -= Time.deltaTime;
        accumulated += Time.timeScale / Time.deltaTime;
        ++frames;
        if (timeLeft > 0f)
            return;
        label.SetText((accumulated / frames).ToString("F2"));
        timeLeft = updateInterval;
        accumulated = 0f;
        frames = 0;
    }

    public void Main()
    {
    }
}

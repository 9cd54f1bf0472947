using OrrexEngine;

// The play screen's press pad. So far the settings a fling reads and the
// time of the last press; the pad's own handling of presses comes with its
// own change.
public class TouchPad : MonoBehaviour
{
    // Read by a fling as: degrees of tilt per unit of offset about x and
    // about y, the near and far distances of the fling's reach, its
    // strengths there, and the press times of a weak and a full push.
    public float minDistance = 40f;
    public float turnRate = 30f;
    public float minScale = 1.0f;
    public float maxScale = 6.0f;
    public float scaleStep = 0.2f;
    public float alpha = 1.0f;
    public float holdTime = 0.3f;
    public float pressStep = 0.05f;

    // Time.time at the last press.
    public float lastPressTime;
}

using OrrexEngine;

// Turns the compass on, logs each heading as it arrives with the screen's
// orientation it was read in, "CompassCheck: orientation O magnetic M true
// T" (whole degrees), then asks for the next orientation: landscape left,
// upside down, landscape right, back to portrait.
public class CompassCheck : MonoBehaviour
{
    static readonly ScreenOrientation[] turns = {
        ScreenOrientation.LandscapeLeft, ScreenOrientation.PortraitUpsideDown, ScreenOrientation.LandscapeRight,
        ScreenOrientation.Portrait,
    };
    double lastTimestamp = -1.0;
    int headings;

    void Start()
    {
        Input.compass.enabled = true;
    }

    void Update()
    {
        Compass compass = Input.compass;
        if (!compass.enabled || compass.timestamp == lastTimestamp)
            return;
        lastTimestamp = compass.timestamp;
        Debug.Log("CompassCheck: orientation " + (int)Screen.orientation + " magnetic " + Degrees(compass.magneticHeading) +
                  " true " + Degrees(compass.trueHeading));
        if (headings < turns.Length)
            Screen.orientation = turns[headings];
        headings++;
    }

    static int Degrees(float heading)
    {
        return Mathf.RoundToInt(heading) % 360;
    }
}

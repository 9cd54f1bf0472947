using OrrexEngine;

// Knocks the critters off when the device is shaken. So far only what the
// play manager and the critters call: detection on and off, the props put
// back, arming, and the tilt that pushes a falling critter.
public class ShakeDetector : MonoBehaviour
{
    public bool armed;
    public bool detecting;
    // The push on a falling critter each step: tilt × tiltForce.
    public Vector3 tilt = new Vector3(0f, -1f, 0f);
    public float tiltForce = 1.0f;

    public void StartDetection()
    {
        detecting = true;
    }

    public void StopDetection()
    {
        detecting = false;
    }

    public void ResetProps()
    {
        armed = false;
    }

    public void Arm()
    {
        armed = true;
    }
}

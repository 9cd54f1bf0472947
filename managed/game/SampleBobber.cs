using System.Globalization;
using OrrexEngine;

// Rides the "SampleBob" clip: the clip moves the transform and drives
// pulse, and its event at the top of each bob calls OnBobTop.
public class SampleBobber : MonoBehaviour
{
    public float pulse;

    void OnBobTop(int n)
    {
        Debug.Log("SampleBobber top " + n + ": y=" + Format(transform.localPosition.y) + " pulse=" + Format(pulse));
    }

    static string Format(float value)
    {
        return value.ToString("F2", CultureInfo.InvariantCulture);
    }
}

using OrrexEngine;

// Writes a 1000 Hz sine of amplitude 0.25 into every channel of what its
// game object's source plays, in place of it.
public class SineFilter : MonoBehaviour
{
    const double kFrequency = 1000.0;
    const double kAmplitude = 0.25;

    // Read here, on the main thread: the filter runs on the mixer thread.
    int sampleRate;
    double phase;

    void Awake()
    {
        sampleRate = AudioSettings.outputSampleRate;
    }

    void OnAudioFilterRead(float[] data, int channels)
    {
        double step = 2.0 * System.Math.PI * kFrequency / sampleRate;
        for (int i = 0; i + channels <= data.Length; i += channels)
        {
            float value = (float)(kAmplitude * System.Math.Sin(phase));
            for (int c = 0; c < channels; c++)
                data[i + c] = value;
            phase += step;
            if (phase > 2.0 * System.Math.PI)
                phase -= 2.0 * System.Math.PI;
        }
    }
}

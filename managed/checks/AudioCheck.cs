using System.Globalization;
using OrrexEngine;

// Plays five one-second phases on "Voice" and the objects it makes, by
// Time.time, so the player's written mix can be measured window by window:
// the tone at pitch 2 and half volume, the tone as recorded, low-passed
// noise made from code, the same noise unfiltered, and a script filter's
// sine over a silent clip.
public class AudioCheck : MonoBehaviour
{
    const int kNoiseSeed = 1234;

    AudioSource tone;
    AudioSource noise;
    AudioLowPassFilter lowPass;
    int phase;

    void Start()
    {
        tone = GetComponent<AudioSource>();
    }

    void Update()
    {
        float time = Time.time;
        if (phase == 0)
        {
            tone.volume = 0.5f;
            tone.pitch = 2f;
            tone.loop = true;
            tone.Play();
            Debug.Log("AudioCheck: tone volume " + F(tone.volume) + " pitch " + F(tone.pitch));
            phase = 1;
        }
        if (phase == 1 && time >= 1f)
        {
            tone.volume = 1f;
            tone.pitch = 1f;
            Debug.Log("AudioCheck: tone volume " + F(tone.volume) + " pitch " + F(tone.pitch));
            phase = 2;
        }
        if (phase == 2 && time >= 2f)
        {
            tone.Stop();
            StartNoise();
            phase = 3;
        }
        if (phase == 3 && time >= 3f)
        {
            lowPass.enabled = false;
            Debug.Log("AudioCheck: low-pass off");
            phase = 4;
        }
        if (phase == 4 && time >= 4f)
        {
            noise.Stop();
            StartSine();
            phase = 5;
        }
    }

    void StartNoise()
    {
        AudioClip clip = AudioClip.CreateClip("Noise", 44100, 1, 44100, false, false);
        float[] samples = new float[clip.samples * clip.channels];
        System.Random random = new System.Random(kNoiseSeed);
        for (int i = 0; i < samples.Length; i++)
            samples[i] = (float)(random.NextDouble() - 0.5);
        clip.SetData(samples, 0);
        Debug.Log("AudioCheck: noise clip " + clip.samples + " samples " + clip.channels + " channels " +
                  clip.frequency + " Hz");

        GameObject holder = new GameObject("Noise", typeof(AudioSource), typeof(AudioLowPassFilter));
        noise = holder.GetComponent<AudioSource>();
        lowPass = holder.GetComponent<AudioLowPassFilter>();
        lowPass.cutoffFrequency = 1000f;
        Debug.Log("AudioCheck: low-pass " + F(lowPass.cutoffFrequency));
        noise.clip = clip;
        noise.loop = true;
        noise.Play();
    }

    void StartSine()
    {
        AudioClip clip = AudioClip.CreateClip("Silence", 44100, 1, 44100, false, false, WriteSilence);
        GameObject holder = new GameObject("Sine", typeof(AudioSource), typeof(SineFilter));
        AudioSource source = holder.GetComponent<AudioSource>();
        source.clip = clip;
        source.loop = true;
        source.Play();
    }

    static string F(float value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    static void WriteSilence(float[] data)
    {
        System.Array.Clear(data, 0, data.Length);
    }
}

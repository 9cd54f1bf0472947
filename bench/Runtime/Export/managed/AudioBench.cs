using System.Runtime.CompilerServices;
using OrrexEngine;

// Audio bindings from scripts: a source's volume set in a loop, as a script
// fading a sound does every frame, against an empty internal call with one
// float; and the listener's spectrum into a kept array, once a frame.
namespace OrrexBench
{
    public static class AudioLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyFloatCall(float value);

        // A playing, looping source of a one-second 440 Hz clip made from code.
        public static AudioSource PlayingSource()
        {
            AudioClip clip = AudioClip.CreateClip("Bench", 44100, 1, 44100, false, false);
            float[] samples = new float[44100];
            for (int i = 0; i < samples.Length; i++)
                samples[i] = (float)(0.5 * System.Math.Sin(2.0 * System.Math.PI * 440.0 * i / 44100.0));
            clip.SetData(samples, 0);
            AudioSource source = new GameObject("Bench", typeof(AudioSource)).GetComponent<AudioSource>();
            source.clip = clip;
            source.loop = true;
            source.Play();
            return source;
        }

        public static float[] SpectrumArray(int bins)
        {
            return new float[bins];
        }

        public static void VolumeSets(AudioSource source, int count)
        {
            for (int i = 0; i < count; i++)
                source.volume = (i & 1) == 0 ? 0.5f : 0.75f;
        }

        public static void EmptyFloatCalls(int count)
        {
            for (int i = 0; i < count; i++)
                EmptyFloatCall((i & 1) == 0 ? 0.5f : 0.75f);
        }

        public static void Spectrum(float[] bins)
        {
            AudioListener.GetSpectrumData(bins, 0, FFTWindow.Hanning);
        }
    }
}

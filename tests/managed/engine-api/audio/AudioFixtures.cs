using System.Runtime.CompilerServices;
using OrrexEngine;

namespace OrrexEngineAudioTests
{
    // What the tests read natively; the test runner binds these
    // (tests/Runtime/Audio/Support/AudioFixtureBindings.cpp).
    public static class AudioFixtures
    {
        // The delay, in output samples, the source's last play was scheduled with.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ulong ScheduledDelay(AudioSource source);

        // Parameter `index` of the filter's sound kit unit; NaN without one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float FilterParameter(Behaviour filter, int index);
    }

    // Clips and sources the tests make.
    public static class AudioScene
    {
        // A mono clip of `frames` samples, all `level`.
        public static AudioClip ConstantClip(string name, int frames, float level)
        {
            AudioClip clip = AudioClip.CreateClip(name, frames, 1, 44100, false, false);
            float[] samples = new float[frames];
            for (int i = 0; i < frames; i++)
                samples[i] = level;
            clip.SetData(samples, 0);
            return clip;
        }

        public static AudioSource NewSource(string name, AudioClip clip)
        {
            AudioSource source = new GameObject(name, typeof(AudioSource)).GetComponent<AudioSource>();
            source.playOnAwake = false;
            source.clip = clip;
            return source;
        }

        public static bool AllZero(float[] samples)
        {
            foreach (float sample in samples)
                if (sample != 0f)
                    return false;
            return true;
        }

        // The log entries (mode|instanceID|message) whose message ends so.
        public static int CountEndingWith(string[] entries, string text)
        {
            int count = 0;
            foreach (string entry in entries)
                if (entry.EndsWith(text))
                    count++;
            return count;
        }
    }
}

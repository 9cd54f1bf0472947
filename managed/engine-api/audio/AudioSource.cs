using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // Plays its clip, and further clips as one-shots, at its game object.
    public sealed partial class AudioSource : Behaviour
    {
        public AudioSource()
        {
        }

        public void Play()
        {
            Play(0);
        }

        // delay: samples at 44100 Hz after the next audio update.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(ulong delay);

        public void PlayOneShot(AudioClip clip)
        {
            PlayOneShot(clip, 1.0f);
        }

        // A null clip plays nothing and raises nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayOneShot(AudioClip clip, float volumeScale);

        public static void PlayAtPoint(AudioClip clip, Vector3 position)
        {
            PlayAtPoint(clip, position, 1.0f);
        }

        // A temporary game object that plays the clip once at the position
        // and is destroyed after the clip's length.
        public static void PlayAtPoint(AudioClip clip, Vector3 position, float volume)
        {
            // Nothing is made for a missing clip.
            if (clip == null)
                throw new System.NullReferenceException();
            GameObject go = new GameObject("One shot audio");
            go.transform.position = position;
            AudioSource source = (AudioSource)go.AddComponent(typeof(AudioSource));
            source.clip = clip;
            source.volume = volume;
            source.Play();
            Destroy(go, clip.length);
        }

        // The last numSamples samples the source played on one output channel.
        public float[] GetOutputData(int numSamples, int channel)
        {
            float[] samples = new float[numSamples];
            GetOutputDataHelper(samples, channel);
            return samples;
        }

        public void GetOutputData(float[] samples, int channel)
        {
            GetOutputDataHelper(samples, channel);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetOutputDataHelper(float[] samples, int channel);

        // numSamples bins (a power of two, 64 to 8192) of the spectrum of one
        // output channel; an array of another length stays as it is.
        public float[] GetSpectrumData(int numSamples, int channel, FFTWindow window)
        {
            float[] samples = new float[numSamples];
            GetSpectrumDataHelper(samples, channel, window);
            return samples;
        }

        public void GetSpectrumData(float[] samples, int channel, FFTWindow window)
        {
            GetSpectrumDataHelper(samples, channel, window);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetSpectrumDataHelper(float[] samples, int channel, FFTWindow window);
    }
}

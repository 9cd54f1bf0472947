namespace OrrexEngine
{
    // The filter components: each processes the sound of the audio source or
    // listener on its game object, in component order, while enabled. The
    // settings are stored as given; the ranges apply when the component is
    // checked.
    public sealed partial class AudioLowPassFilter : Behaviour
    {
        public AudioLowPassFilter()
        {
        }
    }

    public sealed partial class AudioHighPassFilter : Behaviour
    {
        public AudioHighPassFilter()
        {
        }
    }

    public sealed partial class AudioDistortionFilter : Behaviour
    {
        public AudioDistortionFilter()
        {
        }
    }

    // The delay is kept in whole milliseconds.
    public sealed partial class AudioEchoFilter : Behaviour
    {
        public AudioEchoFilter()
        {
        }
    }

    public sealed partial class AudioChorusFilter : Behaviour
    {
        public AudioChorusFilter()
        {
        }
    }

    // A reverbPreset of 0 to 26 sets twelve of the settings to its values;
    // 27 and above leave them as set.
    public sealed partial class AudioReverbFilter : Behaviour
    {
        public AudioReverbFilter()
        {
        }
    }
}

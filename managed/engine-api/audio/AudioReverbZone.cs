namespace OrrexEngine
{
    // A region with its own reverb: heard in full within minDistance and not
    // at all beyond maxDistance. Every setting is kept within its range, and
    // a reverbPreset of 0 to 26 sets the others to its values.
    public sealed partial class AudioReverbZone : Behaviour
    {
        public AudioReverbZone()
        {
        }
    }
}

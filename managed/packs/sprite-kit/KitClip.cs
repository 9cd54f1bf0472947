using System;

namespace OrrexSpriteKit
{
    public enum KitWrap
    {
        // Stops on the last frame.
        Once = 0,
        Loop = 1,
        // Back and forth, turning on the first and the last frame.
        PingPong = 2,
    }

    // A clip of a sheet: frames by name, shown at rate frames a second.
    [Serializable]
    public class KitClip
    {
        public string name;
        public string[] frames = new string[0];
        // [Limit: > 0] [Units: frames per second]
        public float rate = 1f;
        public KitWrap wrap = KitWrap.Loop;
    }
}

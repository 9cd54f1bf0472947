using System;
using System.Runtime.InteropServices;

namespace OrrexEngine
{
    // Four byte channels in one 32-bit word, red in the lowest-addressed byte;
    // laid out as the engine's ColorRGBA32.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        // Truncates towards zero: 0.5 gives 127, only 1 gives 255 (the engine's
        // native conversion rounds instead).
        public static implicit operator Color32(Color c)
        {
            return new Color32((byte)(Mathf.Clamp01(c.r) * 255f), (byte)(Mathf.Clamp01(c.g) * 255f),
                (byte)(Mathf.Clamp01(c.b) * 255f), (byte)(Mathf.Clamp01(c.a) * 255f));
        }

        public static implicit operator Color(Color32 c)
        {
            return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f);
        }

        // Each channel lands between the two, rounded towards zero.
        public static Color32 Lerp(Color32 a, Color32 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color32(LerpChannel(a.r, b.r, t), LerpChannel(a.g, b.g, t), LerpChannel(a.b, b.b, t), LerpChannel(a.a, b.a, t));
        }

        private static byte LerpChannel(byte from, byte to, float t)
        {
            return (byte)(uint)((float)from + (float)(to - from) * t);
        }

        public override string ToString()
        {
            return String.Format(Color.FormattedTemplate, r, g, b, a);
        }

        public string ToString(string format)
        {
            return String.Format(Color.FormattedTemplate, r.ToString(format), g.ToString(format), b.ToString(format), a.ToString(format));
        }
    }
}

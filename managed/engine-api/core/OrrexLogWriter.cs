using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace OrrexEngine
{
    // The managed console's output onto the engine's console: every write
    // ends in the two overridden operations. Any thread.
    public sealed partial class OrrexLogWriter : TextWriter
    {
        // The first half of a character outside the basic plane, written
        // unit by unit, waits here for its second half.
        [ThreadStatic]
        private static char pendingHighSurrogate;

        public OrrexLogWriter() : base()
        {
        }

        // Makes one writer the console's standard output.
        public static void Init()
        {
            Console.SetOut(new OrrexLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            if (char.IsHighSurrogate(value))
            {
                pendingHighSurrogate = value;
                return;
            }
            Write(value.ToString());
        }

        public override void Write(string s)
        {
            // A waiting half that no second half follows is dropped: alone it
            // is no text.
            if (pendingHighSurrogate != '\0')
            {
                char high = pendingHighSurrogate;
                pendingHighSurrogate = '\0';
                if (s != null && s.Length > 0 && char.IsLowSurrogate(s[0]))
                    s = high + s;
            }
            WriteStringToOrrexLog(s);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void WriteStringToOrrexLog(string s);
    }
}

using System.Globalization;
using OrrexEngine;

// Scripts an Animation drives: fields its float curves write, and methods
// its events call.
namespace ScriptFixtures
{
    public class AnimatedFields : MonoBehaviour
    {
        public float pulse;
        public bool lit;
        public byte raw;
        public ByteEnum mode;
        public int count;

        public void OnHit(int n)
        {
            Native.Trace("OnHit " + n + " pulse=" + pulse.ToString("0.00", CultureInfo.InvariantCulture));
        }

        public void OnNamed(string text)
        {
            Native.Trace("OnNamed " + text);
        }

        public void OnPlain()
        {
            Native.Trace("OnPlain");
        }

        public void OnTwo(int a, int b)
        {
            Native.Trace("OnTwo");
        }

        // The test's hook runs inside the event: it adds or removes clips.
        public void OnHook()
        {
            Native.Trace("OnHook");
            Native.Hook(this);
        }
    }

    public class AnimatedFieldsChild : AnimatedFields
    {
    }
}

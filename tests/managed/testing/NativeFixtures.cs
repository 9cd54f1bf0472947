using System.Runtime.CompilerServices;

namespace OrrexTesting
{
    // Native objects for tests that need a live one; the test runner binds these.
    public static class NativeFixtures
    {
        // A named native asset (an animation clip) and its wrapper.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern OrrexEngine.Object CreateNamedAsset(string name);

        // A text asset holding every byte as given.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern OrrexEngine.TextAsset CreateTextAsset(string name, byte[] bytes);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNative(OrrexEngine.Object target);

        // Runs that many player-loop frames, each a frame time (1/30 s
        // unless the runner's --frame-time says otherwise); only when the
        // runner plays a bundle (--bundle), else it raises OrrexException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PlayFrames(int count);

        // Plays frames until that many have been played (the runner's
        // --input file is played from frame 0), so the scripted input's frame
        // `frame` comes next; raises when it has been played already.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PlayUntilFrame(int frame);

        // Registers a script asset for the class, as the build does for
        // every script, so that CreateInstance and new find it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterScript(System.Type type);

        // The engine log entries made in between, each "mode|instanceID|message"
        // with the mode in lower-case hex.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginLogCapture();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] EndLogCapture();

        // The entries logged while the action runs; a throw still ends the
        // capture before it goes on.
        public static string[] CaptureLog(System.Action action)
        {
            BeginLogCapture();
            try
            {
                action();
            }
            catch (System.Exception)
            {
                EndLogCapture();
                throw;
            }
            return EndLogCapture();
        }
    }
}

using System.Runtime.CompilerServices;
using OrrexEngine;

namespace OrrexTesting
{
    // What the GUI tests hand the native GUI or read from it; the test
    // runner binds these.
    public static class GUIFixtures
    {
        // A copy of the event goes into the GUI event queue: the next frame
        // dispatches it to every OnGUI, as it does input.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueEvent(Event evt);

        // Native styles made for managed ones and not yet freed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LiveNativeStyles();

        // Copies of managed styles to their native styles so far.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StyleApplies();

        // The native GUI's tints: 0 colour, 1 background, 2 content.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void NativeTint(int which, out Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool NativeEnabled();

        // The instance ID of a state's background in the style's native
        // style (0 normal .. 7 onFocused).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NativeStyleBackground(GUIStyle style, int state);

        // The native style's settings as one line ("text r,g,b,a border
        // l,r,t,b padding ... fixed w,h font id").
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string NativeStyleSettings(GUIStyle style);

        // The input method's composition string ("" for none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCompositionString(string text);
    }
}

using System.Runtime.CompilerServices;

namespace OrrexTesting
{
    // The system's own screens that are up (the alert, the photo picker,
    // the mail composer, the store page, a notification's banner) and the
    // controls a user taps on them; the test runner binds these.
    public static class SystemScreenFixtures
    {
        // One line per screen up, bottom first, its kind ("alert", "photo
        // picker", "mail composer", "store page", "notification banner"),
        // then one line per control of it, "KIND|CONTROL|X|Y|WIDTH|HEIGHT"
        // (CONTROL "Cancel", "Send", "Done", "Open", "Button N" or
        // "Picture N") in points from the top left of the area below.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] ScreensUp();

        // The points the screens are laid out in (the screen's).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ScreensArea(out float width, out float height);
    }
}

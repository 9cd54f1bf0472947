namespace OrrexNativeKit
{
    public static class NativeDevice
    {
        // True in the player (and the test runner's bundle mode) while the
        // device has the native kit; false elsewhere, where the kit calls
        // nothing native.
        public static bool isDevice
        {
            get { return NativeCalls.HostIsDevice(); }
        }
    }
}

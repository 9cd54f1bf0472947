using System;
using System.Runtime.InteropServices;

namespace OrrexNativeKit
{
    // The native half's entry points, found by name in the executable. Only
    // called while NativeDevice.isDevice is true.
    internal static class NativeCalls
    {
        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitIsDevice();

        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitIsMailAvailable();

        [DllImport("__Internal")]
        internal static extern void OrrexNativeKitShowMailComposer(string to, string subject, string body, int html);

        // others: a JSON array of texts; channel: "kit" or "dialogs".
        [DllImport("__Internal")]
        internal static extern void OrrexNativeKitShowAlert(string title, string message, string cancel, string others,
                                                            string channel);

        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitPromptForPhoto(float sizeFactor, int source, string folder,
                                                                string channel);

        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitResizeImage(string path, int width, int height);

        [DllImport("__Internal")]
        internal static extern void OrrexNativeKitLoadProduct(long itemId, int tag);

        [DllImport("__Internal")]
        internal static extern void OrrexNativeKitShowWebViewLoad(string url);

        // False in a host that lacks the entries (nothing to call).
        internal static bool HostIsDevice()
        {
            try
            {
                return OrrexNativeKitIsDevice() != 0;
            }
            catch (EntryPointNotFoundException)
            {
                return false;
            }
            catch (DllNotFoundException)
            {
                return false;
            }
        }
    }
}

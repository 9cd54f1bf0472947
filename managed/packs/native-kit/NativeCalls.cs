using System;
using System.Runtime.InteropServices;

namespace OrrexNativeKit
{
    // The native half's entry points, found by name in the runtime's table
    // of the host's entry points. Only called while NativeDevice.isDevice is
    // true.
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

        // shown 1 when presented, 0 when dismissed.
        [DllImport("__Internal")]
        internal static extern void OrrexNativeKitShowProduct(int tag, int shown);

        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitRootView();

        // kind 0 a plain view, 1 a web view.
        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitCreateView(int kind, float x, float y, float width, float height);

        // which 0 the frame, 1 the bounds: x, y, width, height.
        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitGetViewRect(int view, int which, [In, Out] float[] rect);

        [DllImport("__Internal")]
        internal static extern void OrrexNativeKitSetViewFrame(int view, float x, float y, float width, float height);

        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitGetSuperview(int view);

        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitGetSubviewCount(int view);

        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitGetSubview(int view, int index);

        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitAddSubview(int parent, int child);

        [DllImport("__Internal")]
        internal static extern void OrrexNativeKitRemoveFromSuperview(int view);

        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitGetHidden(int view);

        [DllImport("__Internal")]
        internal static extern void OrrexNativeKitSetHidden(int view, int hidden);

        [DllImport("__Internal")]
        internal static extern void OrrexNativeKitWebViewLoad(int view, string url);

        // step -1 back, 1 forward.
        [DllImport("__Internal")]
        internal static extern void OrrexNativeKitWebViewGo(int view, int step);

        // what 0 can go back, 1 can go forward.
        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitWebViewCan(int view, int what);

        // The address as UTF-8 into buffer; its length, -1 for none.
        [DllImport("__Internal")]
        internal static extern int OrrexNativeKitWebViewUrl(int view, [Out] byte[] buffer, int capacity);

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

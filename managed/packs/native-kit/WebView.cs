using System.Text;
using OrrexEngine;

namespace OrrexNativeKit
{
    // A web view that never fetches anything: the addresses it loads are its
    // history, and each load prints "web view: load URL".
    public sealed class WebView : NativeView
    {
        public WebView(Rect frame) : base(WebKind, frame)
        {
        }

        // The address shown; null before the first load.
        public string url
        {
            get
            {
                if (handle == 0)
                    return null;
                byte[] buffer = new byte[256];
                int length = NativeCalls.OrrexNativeKitWebViewUrl(handle, buffer, buffer.Length);
                if (length >= buffer.Length)
                {
                    buffer = new byte[length + 1];
                    length = NativeCalls.OrrexNativeKitWebViewUrl(handle, buffer, buffer.Length);
                }
                return length < 0 ? null : Encoding.UTF8.GetString(buffer, 0, length);
            }
        }

        public bool canGoBack
        {
            get { return handle != 0 && NativeCalls.OrrexNativeKitWebViewCan(handle, 0) != 0; }
        }

        public bool canGoForward
        {
            get { return handle != 0 && NativeCalls.OrrexNativeKitWebViewCan(handle, 1) != 0; }
        }

        // A new load drops the pages ahead of the current one.
        public void LoadRequest(NativeUrlRequest request)
        {
            if (request == null || request.url == null)
            {
                Debug.LogError("WebView.LoadRequest: no address to load");
                return;
            }
            if (handle != 0)
                NativeCalls.OrrexNativeKitWebViewLoad(handle, request.url.absoluteString);
        }

        public void GoBack()
        {
            if (handle != 0)
                NativeCalls.OrrexNativeKitWebViewGo(handle, -1);
        }

        public void GoForward()
        {
            if (handle != 0)
                NativeCalls.OrrexNativeKitWebViewGo(handle, 1);
        }
    }
}

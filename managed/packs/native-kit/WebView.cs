using System.Collections.Generic;
using OrrexEngine;

namespace OrrexNativeKit
{
    // A web view that never fetches anything: the addresses it loads are its
    // history, and each load prints "web view: load URL".
    public sealed class WebView : NativeView
    {
        private readonly List<string> m_History = new List<string>();
        private int m_Current = -1;

        public WebView(Rect frame) : base(frame)
        {
        }

        // The address shown; null before the first load.
        public string url
        {
            get { return m_Current >= 0 ? m_History[m_Current] : null; }
        }

        public bool canGoBack
        {
            get { return m_Current > 0; }
        }

        public bool canGoForward
        {
            get { return m_Current >= 0 && m_Current < m_History.Count - 1; }
        }

        // A new load drops the pages ahead of the current one.
        public void LoadRequest(NativeUrlRequest request)
        {
            if (request == null || request.url == null)
            {
                Debug.LogError("WebView.LoadRequest: no address to load");
                return;
            }
            if (!NativeDevice.isDevice)
            {
                Debug.LogWarning("WebView.LoadRequest: not running on the device; nothing loaded");
                return;
            }
            m_History.RemoveRange(m_Current + 1, m_History.Count - m_Current - 1);
            m_History.Add(request.url.absoluteString);
            m_Current = m_History.Count - 1;
            NativeCalls.OrrexNativeKitShowWebViewLoad(request.url.absoluteString);
        }

        public void GoBack()
        {
            if (canGoBack)
                --m_Current;
        }

        public void GoForward()
        {
            if (canGoForward)
                ++m_Current;
        }
    }
}

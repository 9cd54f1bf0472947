using OrrexEngine;
using OrrexNativeKit;

// A system web view over the GL view with its start page, and a row of GUI
// buttons: back, forward, home, a second page, hide or show. The buttons and
// Load do nothing while there is no web view (before Show, after Close).
public class WebViewPanel : MonoBehaviour
{
    // In points, when not full screen.
    public Rect frame = new Rect(10, 50, 460, 260);
    // The parent view's bounds in place of frame.
    public bool fullScreen;
    public bool showControls = true;

    private string startAddress = GameNames.Urls.WebStart;
    private WebView webView;
    private NativeUrlRequest request;
    private NativeUrl address;

    public WebView WebView
    {
        get { return webView; }
    }

    // Makes the web view once, with the start page; puts it back in the
    // root view when it is out of it.
    public void Show()
    {
        NativeWindow window = NativeApplication.shared.keyWindow;
        // The kit's window is not a view of its own: its root view
        // controller, made on first use, always has one.
        NativeView parent = window.rootViewController.view;
        if (webView == null)
        {
            webView = new WebView(fullScreen ? parent.bounds : frame);
            Load(startAddress);
        }
        if (webView.superview == null)
            parent.AddSubview(webView);
    }

    public void Load(string text)
    {
        if (webView == null)
            return;
        lock (webView)
        {
            address = NativeUrl.FromString(text);
            request = new NativeUrlRequest(address);
            webView.LoadRequest(request);
        }
    }

    public void Close()
    {
        if (webView == null)
            return;
        webView.RemoveFromSuperview();
        webView = null;
    }

    void Start()
    {
    }

    void OnGUI()
    {
        if (!showControls)
            return;
        GUIAutoLayout.BeginArea(new Rect(50, 25, Screen.width - 100, 50));
        GUIAutoLayout.BeginHorizontal();
        if (Button("Back") && webView != null)
        {
            lock (webView)
                webView.GoBack();
        }
        if (Button("Forward") && webView != null)
        {
            lock (webView)
                webView.GoForward();
        }
        if (Button("Home"))
            Load(GameNames.Urls.WebStart);
        if (Button("More"))
            Load(GameNames.Urls.WebSecond);
        if (Button("Hide / show") && webView != null)
        {
            lock (webView)
                webView.hidden = !webView.hidden;
        }
        GUIAutoLayout.EndHorizontal();
        GUIAutoLayout.EndArea();
    }

    private static bool Button(string caption)
    {
        return GUIAutoLayout.Button(caption, GUIAutoLayout.ExpandHeight(true));
    }
}

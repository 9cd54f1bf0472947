using OrrexEngine;
using OrrexNativeKit;

// The NativeKitChecks level's behaviour: puts a web view into the root view,
// prompts for a photo, then shows an
// alert once one is chosen and the picker is gone, logging every kit event. After the alert it
// shows a last one and destroys the kit's receiver, so that the last
// alert's result finds no one.
public class NativeKitProbe : MonoBehaviour
{
    private bool m_Chosen;

    void Start()
    {
        NativeKit.pickerShown += () => Debug.Log("NativeKitProbe: pickerShown");
        NativeKit.pickerHidden += () =>
        {
            Debug.Log("NativeKitProbe: pickerHidden");
            if (m_Chosen)
                Dialogs.ShowAlert("Photo", "Keep it?", "No", new[] { "Yes" });
        };
        NativeKit.pickerCancelled += () => Debug.Log("NativeKitProbe: pickerCancelled");
        NativeKit.imageSized += (w, h, path) => Debug.Log("NativeKitProbe: imageSized " + w + " " + h);
        NativeKit.photoChosen += path =>
        {
            Debug.Log("NativeKitProbe: photoChosen " + System.IO.Path.GetFileName(path));
            m_Chosen = true;
        };
        Dialogs.alertDismissed += (sender, e) =>
        {
            Debug.Log("NativeKitProbe: alertDismissed " + e.button);
            if (e.button != "Yes")
                return;
            Dialogs.ShowAlert("Last", "Nobody hears this one", "OK", null);
            Destroy(GameObject.Find("OrrexNativeKit"));
        };
        Debug.Log("NativeKitProbe: isDevice " + NativeDevice.isDevice);
        NativeView root = NativeApplication.shared.keyWindow.rootViewController.view;
        WebView help = new WebView(new Rect(0f, 0f, root.bounds.width, 100f));
        root.AddSubview(help);
        help.LoadRequest(new NativeUrlRequest(NativeUrl.FromString("http://help.example/")));
        Debug.Log("NativeKitProbe: web view in the root view " + (help.superview == root) + ", " + root.bounds.width +
                  " x " + root.bounds.height);
        NativeKit.PromptForPhoto(0.5f, NativeKit.SavedPhotosAlbum);
    }
}

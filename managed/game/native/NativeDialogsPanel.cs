using System;
using OrrexEngine;
using OrrexNativeKit;

// A GUI screen over the system's dialogs: a button for an alert with three
// answers and one for the photo picker (on the device only), and below them
// a box that lists what the dialogs reported, scrolled to its end.
public class NativeDialogsPanel : MonoBehaviour
{
    private const string Separator = "\n";
    private static readonly string[] AlertAnswers = { "One", "Two", "Three" };

    private string logText = "The dialogs report here.";
    private Vector2 logScroll;

    public string LogText
    {
        get { return logText; }
    }

    public Vector2 LogScroll
    {
        get { return logScroll; }
    }

    void Start()
    {
        if (NativeDevice.isDevice)
            Subscribe();
    }

    private void Subscribe()
    {
        Dialogs.alertDismissed += OnAlertDismissed;
        Dialogs.mediaPicked += OnMediaPicked;
        Dialogs.pickerCancelled += OnPickerCancelled;
    }

    void OnGUI()
    {
        int width = Screen.width;
        int height = Screen.height;
        if (NativeDevice.isDevice)
        {
            GUIAutoLayout.BeginArea(new Rect(50, 50, width - 100, height / 2 - 50));
            GUIAutoLayout.BeginHorizontal();
            if (GUIAutoLayout.Button("Show an alert", GUIAutoLayout.ExpandHeight(true)))
                Dialogs.ShowAlert("Native dialogs", "Which one?", "Cancel", AlertAnswers);
            if (GUIAutoLayout.Button("Pick a photo", GUIAutoLayout.ExpandHeight(true)))
                Dialogs.OpenPhotoPicker(null);
            GUIAutoLayout.EndHorizontal();
            GUIAutoLayout.EndArea();
        }
        GUIAutoLayout.BeginArea(new Rect(50, height / 2, width - 100, height / 2 - 50));
        logScroll = GUIAutoLayout.BeginScrollView(logScroll);
        GUI.skin.box.wordWrap = true;
        GUI.skin.box.alignment = TextAnchor.UpperLeft;
        GUIAutoLayout.Box(logText, GUIAutoLayout.ExpandHeight(true));
        GUIAutoLayout.EndScrollView();
        GUIAutoLayout.EndArea();
    }

    // The scroll view clamps the infinite position to its end.
    public void AppendLog(string line)
    {
        logText = logText + Separator + line;
        logScroll.y = float.PositiveInfinity;
    }

    private void OnAlertDismissed(object sender, DialogEventArgs args)
    {
        AppendLog("Alert closed with " + args.button);
    }

    private void OnMediaPicked(object sender, DialogEventArgs args)
    {
        AppendLog("Photo picked: " + Convert.ToString(args.image));
    }

    private void OnPickerCancelled(object sender, DialogEventArgs args)
    {
        AppendLog("Photo picker cancelled");
    }
}

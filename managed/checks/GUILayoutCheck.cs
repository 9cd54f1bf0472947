using System.Globalization;
using OrrexEngine;

// The GUI layout check: an area of laid-out buttons with a flexible space
// before the last, and a window the user drags; the buttons' rectangles of
// the first repaint and the window's last rectangle are logged.
public class GUILayoutCheck : MonoBehaviour
{
    static readonly string[] kNames = { "One", "Two", "Three", "Last" };

    Rect window = new Rect(60, 340, 200, 100);
    bool logged;

    void OnGUI()
    {
        bool log = !logged && Event.current.type == EventType.Repaint;
        GUIAutoLayout.BeginArea(new Rect(20, 20, 200, 300));
        for (int i = 0; i < kNames.Length; i++)
        {
            if (i == kNames.Length - 1)
                GUIAutoLayout.FlexibleSpace();
            GUIAutoLayout.Button(kNames[i]);
            if (log)
                Debug.Log("GUILayout: " + kNames[i] + " " + Format(GUILayoutUtility.GetLastRect()));
        }
        GUIAutoLayout.EndArea();
        logged = logged || log;
        window = GUI.Window(1, window, DoWindow, "Win");
    }

    void DoWindow(int id)
    {
        GUI.DragWindow();
    }

    void OnApplicationQuit()
    {
        Debug.Log("GUILayout: window " + Format(window));
    }

    static string Format(Rect r)
    {
        return r.x.ToString("R", CultureInfo.InvariantCulture) + " " + r.y.ToString("R", CultureInfo.InvariantCulture) +
               " " + r.width.ToString("R", CultureInfo.InvariantCulture) + " " +
               r.height.ToString("R", CultureInfo.InvariantCulture);
    }
}

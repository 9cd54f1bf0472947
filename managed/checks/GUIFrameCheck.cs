using OrrexEngine;

// The GUI frame check: one control drawn with the built-in skin's button
// style; a press inside it makes it hot until the release, which says
// whether it ended inside.
public class GUIFrameCheck : MonoBehaviour
{
    static readonly Rect area = new Rect(40, 40, 160, 80);

    void OnGUI()
    {
        Event current = Event.current;
        int id = GUIUtility.AllocateControlID(7, 0, area);
        switch (current.GetTypeForControl(id))
        {
            case EventType.MouseDown:
                if (area.Contains(current.mousePosition))
                {
                    GUIUtility.hotControlID = id;
                    current.Use();
                    Debug.Log("GUIFrame: down (" + (int)current.mousePosition.x + ", " + (int)current.mousePosition.y + ")");
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControlID == id)
                {
                    GUIUtility.hotControlID = 0;
                    current.Use();
                    Debug.Log(area.Contains(current.mousePosition) ? "GUIFrame: up inside" : "GUIFrame: up outside");
                }
                break;
            case EventType.Repaint:
                GUI.skin.button.Draw(area, GUIControlContent.none, id);
                break;
        }
    }
}

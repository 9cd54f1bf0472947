using OrrexEngine;

// The GUI elements check, on the picture "Box": it sizes and tints its GUI
// texture, asks the camera's GUI layer what is under two points in frame 2,
// and logs the mouse messages it receives.
public class GUIElementsCheck : MonoBehaviour
{
    void Start()
    {
        GUITexture picture = (GUITexture)GetComponent(typeof(GUITexture));
        picture.pixelInset = new Rect(-40, -40, 80, 80);
        picture.color = new Color(0.5f, 0.5f, 0.5f, 0.5f);
    }

    void Update()
    {
        if (Time.frameCount != 2)
            return;
        GUILayer layer = (GUILayer)Camera.allCameras[0].GetComponent(typeof(GUILayer));
        LogHit(layer.HitTest(new Vector3(160, 240, 0)));
        LogHit(layer.HitTest(new Vector3(10, 10, 0)));
    }

    static void LogHit(GUIElement element)
    {
        Debug.Log("GUIElements: hit " + (element != null ? element.name : "none"));
    }

    void Note(string message)
    {
        Debug.Log("GUIElements: " + name + " " + message);
    }

    void OnMouseDown() { Note("OnMouseDown"); }
    void OnMouseUpAsButton() { Note("OnMouseUpAsButton"); }
    void OnMouseUp() { Note("OnMouseUp"); }
    void OnMouseEnter() { Note("OnMouseEnter"); }
    void OnMouseExit() { Note("OnMouseExit"); }
}

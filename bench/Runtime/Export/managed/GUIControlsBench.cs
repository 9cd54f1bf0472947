using OrrexEngine;

// One behaviour drawing `count` GUI.Button + GUI.Label pairs without text
// (the bench host has no font), and one making
// the same control IDs and style draws itself, both through the GUI
// manager's DoGUI. GUIControlsBench.cpp times a layout and a repaint of each.
namespace OrrexBench
{
    public class GUIControlsScript : MonoBehaviour
    {
        public static int count;
        static readonly Rect area = new Rect(10, 10, 100, 30);

        void OnGUI()
        {
            for (int i = 0; i < count; i++)
            {
                GUI.Button(area, GUIControlContent.none);
                GUI.Label(area, GUIControlContent.none);
            }
        }
    }

    // The frame's own calls for the same pairs: one control ID, the button
    // style drawn through it and the label style drawn plain.
    public class GUIBareControlsScript : MonoBehaviour
    {
        public static int count;
        static readonly Rect area = new Rect(10, 10, 100, 30);

        void OnGUI()
        {
            GUISkin skin = GUI.skin;
            GUIStyle button = skin.button;
            GUIStyle text = skin.label;
            bool repaint = Event.current.type == EventType.Repaint;
            for (int i = 0; i < count; i++)
            {
                int id = GUIUtility.AllocateControlID(7, 0, area);
                if (repaint)
                {
                    button.Draw(area, GUIControlContent.none, id);
                    text.Draw(area, GUIControlContent.none, false, false, false, false);
                }
            }
        }
    }
}

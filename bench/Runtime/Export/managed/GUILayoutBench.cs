using OrrexEngine;

// `count` laid-out buttons in rows of ten (horizontal groups in a vertical
// one), each with a height option, against the same count of GUI.Buttons at
// fixed rectangles; GUILayoutBench.cpp times a layout and a repaint of each
// through the GUI manager's DoGUI. Both draw the skin's button at a fixed
// size: the bench host has no font, and measuring an empty content by its
// font's line would only time the missing font's error log.
namespace OrrexBench
{
    public static class GUILayoutBenchStyle
    {
        static GUIStyle s_Button;

        public static GUIStyle Button()
        {
            if (s_Button == null)
            {
                s_Button = new GUIStyle(GUI.skin.button);
                s_Button.fixedWidth = 30;
                s_Button.fixedHeight = 20;
            }
            return s_Button;
        }
    }

    public class GUILayoutButtonsScript : MonoBehaviour
    {
        public static int count;

        void OnGUI()
        {
            GUIStyle button = GUILayoutBenchStyle.Button();
            GUIAutoLayout.BeginVertical();
            for (int row = 0; row < count; row += 10)
            {
                GUIAutoLayout.BeginHorizontal();
                for (int i = row; i < row + 10 && i < count; i++)
                    GUIAutoLayout.Button(GUIControlContent.none, button, GUIAutoLayout.Height(20));
                GUIAutoLayout.EndHorizontal();
            }
            GUIAutoLayout.EndVertical();
        }
    }

    public class GUIRectButtonsScript : MonoBehaviour
    {
        public static int count;
        static readonly Rect area = new Rect(10, 10, 30, 20);

        void OnGUI()
        {
            GUIStyle button = GUILayoutBenchStyle.Button();
            for (int i = 0; i < count; i++)
                GUI.Button(area, GUIControlContent.none, button);
        }
    }

    // The gen-0 collections so far, read from the managed side.
    public static class GUILayoutBenchMemory
    {
        public static int Collections()
        {
            return System.GC.CollectionCount(0);
        }
    }
}

namespace OrrexEngine
{
    // The permission prompt: while a request to use the camera or the
    // microphone is pending, the engine's hidden dialog object runs this
    // behaviour, and only it gets GUI events. It draws a window in the middle
    // of the screen with the warning sign, the question and three answers.
    internal sealed class UserAuthorizationDialog : MonoBehaviour
    {
        const int kWidth = 385;
        const int kHeight = 155;
        static readonly Color kGreyText = new Color(0.9f, 0.9f, 0.9f, 1f);

        Texture2D warningIcon;
        Rect windowRect;
        // Made on the first GUI event and kept: one skin an event would pile
        // up objects for as long as the prompt shows.
        GUISkin skin;

        void Start()
        {
            warningIcon = (Texture2D)Resources.GetBuiltinResource(typeof(Texture2D), "WarningSign.psd");
            if (Screen.width < kWidth || Screen.height < kHeight)
            {
            Debug.LogError("The screen is too small for the permission dialog (385 x 155 needed); the request is denied.");
                Application.ReplyToUserAuthorizationRequest(false);
            }
            windowRect = new Rect(Screen.width / 2 - 192, Screen.height / 2 - 77, kWidth, kHeight);
        }

        void OnGUI()
        {
            GUISkin kept = GUI.skin;
            if (skin == null)
                skin = MakeSkin();
            GUI.skin = skin;
            windowRect = GUI.Window(0, windowRect, DoWindow, "Permission");
            GUI.skin = kept;
        }

        void OnDestroy()
        {
            if (skin != null)
                Destroy(skin);
        }

        void DoWindow(int id)
        {
            GUIAutoLayout.FlexibleSpace();
            GUI.color = new Color(0.9f, 0.9f, 0.9f, 0.7f);
            GUIAutoLayout.BeginHorizontal("box");
            GUIAutoLayout.FlexibleSpace();
            GUIAutoLayout.BeginVertical();
            GUIAutoLayout.FlexibleSpace();
            GUIAutoLayout.Label(warningIcon);
            GUIAutoLayout.FlexibleSpace();
            GUIAutoLayout.EndVertical();
            GUIAutoLayout.FlexibleSpace();
            GUIAutoLayout.BeginVertical();
            GUIAutoLayout.FlexibleSpace();
            GUIAutoLayout.Label("This content asks to use the camera or the microphone.");
            GUIAutoLayout.FlexibleSpace();
            GUIAutoLayout.EndVertical();
            GUIAutoLayout.FlexibleSpace();
            GUIAutoLayout.EndHorizontal();
            GUIAutoLayout.FlexibleSpace();
            GUI.color = Color.white;
            GUIAutoLayout.BeginHorizontal();
            if (GUIAutoLayout.Button("Deny"))
                Application.ReplyToUserAuthorizationRequest(false);
            GUIAutoLayout.FlexibleSpace();
            if (GUIAutoLayout.Button("Always allow"))
                Application.ReplyToUserAuthorizationRequest(true, true);
            GUIAutoLayout.Space(5);
            if (GUIAutoLayout.Button("Allow"))
                Application.ReplyToUserAuthorizationRequest(true);
            GUIAutoLayout.EndHorizontal();
            GUIAutoLayout.FlexibleSpace();
        }

        static Texture2D Builtin(string name)
        {
            return (Texture2D)Resources.GetBuiltinResource(typeof(Texture2D), name);
        }

        static GUISkin MakeSkin()
        {
            GUISkin made = (GUISkin)ScriptableObject.CreateInstance("GUISkin");

            GUIStyle box = new GUIStyle();
            box.normal.background = Builtin("GameSkin/box.png");
            box.normal.textColor = kGreyText;
            box.padding = new RectOffset(6, 6, 4, 4);
            box.border = new RectOffset(6, 6, 6, 6);
            box.margin = new RectOffset(4, 4, 4, 4);
            made.box = box;

            GUIStyle button = new GUIStyle();
            button.normal.background = Builtin("GameSkin/button.png");
            button.normal.textColor = kGreyText;
            button.hover.background = Builtin("GameSkin/button hover.png");
            button.hover.textColor = Color.white;
            button.active.background = Builtin("GameSkin/button active.png");
            button.active.textColor = kGreyText;
            button.border = new RectOffset(6, 6, 6, 6);
            button.padding = new RectOffset(8, 8, 4, 4);
            button.margin = new RectOffset(4, 4, 4, 4);
            made.button = button;

            GUIStyle label = new GUIStyle();
            label.normal.textColor = kGreyText;
            label.padding = new RectOffset(6, 6, 4, 4);
            label.margin = new RectOffset(4, 4, 4, 4);
            label.alignment = TextAnchor.UpperLeft;
            made.label = label;

            GUIStyle window = new GUIStyle();
            window.normal.background = Builtin("GameSkin/window.png");
            window.normal.textColor = Color.white;
            window.border = new RectOffset(8, 8, 18, 8);
            window.padding = new RectOffset(8, 8, 20, 5);
            window.alignment = TextAnchor.UpperCenter;
            window.contentOffset = new Vector2(0f, -18f);
            made.window = window;
            return made;
        }
    }
}

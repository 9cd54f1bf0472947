namespace OrrexEngine
{
    // Controls placed by the automatic layout: each asks GUILayoutUtility for
    // its rectangle from its content, style and options, then is the GUI
    // control of the same name at that rectangle. Script GUI code makes the
    // same calls in every event of a frame.
    public sealed partial class GUIAutoLayout
    {
        // What a slider or scrollbar is measured with when no option sizes it.
        private const string kHorizontalMeasure = "mmmmmmmmmm";
        private const string kVerticalSliderMeasure = "m\nm\nm\nm\nm";
        private const string kVerticalScrollbarMeasure = "m\nm\nm\nm\nm\nm\nm";

        public GUIAutoLayout()
        {
        }

        public static void Label(Texture image, params GUILayoutConstraint[] options)
        {
            DoLabel(GUIControlContent.ForImage(image), GUI.skin.label, options);
        }

        public static void Label(string text, params GUILayoutConstraint[] options)
        {
            DoLabel(GUIControlContent.ForText(text), GUI.skin.label, options);
        }

        public static void Label(GUIControlContent content, params GUILayoutConstraint[] options)
        {
            DoLabel(content, GUI.skin.label, options);
        }

        public static void Label(Texture image, GUIStyle style, params GUILayoutConstraint[] options)
        {
            DoLabel(GUIControlContent.ForImage(image), style, options);
        }

        public static void Label(string text, GUIStyle style, params GUILayoutConstraint[] options)
        {
            DoLabel(GUIControlContent.ForText(text), style, options);
        }

        public static void Label(GUIControlContent content, GUIStyle style, params GUILayoutConstraint[] options)
        {
            DoLabel(content, style, options);
        }

        private static void DoLabel(GUIControlContent content, GUIStyle style, GUILayoutConstraint[] options)
        {
            GUI.Label(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        public static void Box(Texture image, params GUILayoutConstraint[] options)
        {
            DoBox(GUIControlContent.ForImage(image), GUI.skin.box, options);
        }

        public static void Box(string text, params GUILayoutConstraint[] options)
        {
            DoBox(GUIControlContent.ForText(text), GUI.skin.box, options);
        }

        public static void Box(GUIControlContent content, params GUILayoutConstraint[] options)
        {
            DoBox(content, GUI.skin.box, options);
        }

        public static void Box(Texture image, GUIStyle style, params GUILayoutConstraint[] options)
        {
            DoBox(GUIControlContent.ForImage(image), style, options);
        }

        public static void Box(string text, GUIStyle style, params GUILayoutConstraint[] options)
        {
            DoBox(GUIControlContent.ForText(text), style, options);
        }

        public static void Box(GUIControlContent content, GUIStyle style, params GUILayoutConstraint[] options)
        {
            DoBox(content, style, options);
        }

        private static void DoBox(GUIControlContent content, GUIStyle style, GUILayoutConstraint[] options)
        {
            GUI.Box(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        public static bool Button(Texture image, params GUILayoutConstraint[] options)
        {
            return DoButton(GUIControlContent.ForImage(image), GUI.skin.button, options);
        }

        public static bool Button(string text, params GUILayoutConstraint[] options)
        {
            return DoButton(GUIControlContent.ForText(text), GUI.skin.button, options);
        }

        public static bool Button(GUIControlContent content, params GUILayoutConstraint[] options)
        {
            return DoButton(content, GUI.skin.button, options);
        }

        public static bool Button(Texture image, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoButton(GUIControlContent.ForImage(image), style, options);
        }

        public static bool Button(string text, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoButton(GUIControlContent.ForText(text), style, options);
        }

        public static bool Button(GUIControlContent content, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoButton(content, style, options);
        }

        private static bool DoButton(GUIControlContent content, GUIStyle style, GUILayoutConstraint[] options)
        {
            return GUI.Button(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        public static bool RepeatButton(Texture image, params GUILayoutConstraint[] options)
        {
            return DoRepeatButton(GUIControlContent.ForImage(image), GUI.skin.button, options);
        }

        public static bool RepeatButton(string text, params GUILayoutConstraint[] options)
        {
            return DoRepeatButton(GUIControlContent.ForText(text), GUI.skin.button, options);
        }

        public static bool RepeatButton(GUIControlContent content, params GUILayoutConstraint[] options)
        {
            return DoRepeatButton(content, GUI.skin.button, options);
        }

        public static bool RepeatButton(Texture image, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoRepeatButton(GUIControlContent.ForImage(image), style, options);
        }

        public static bool RepeatButton(string text, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoRepeatButton(GUIControlContent.ForText(text), style, options);
        }

        public static bool RepeatButton(GUIControlContent content, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoRepeatButton(content, style, options);
        }

        private static bool DoRepeatButton(GUIControlContent content, GUIStyle style, GUILayoutConstraint[] options)
        {
            return GUI.RepeatButton(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        public static bool Toggle(bool value, Texture image, params GUILayoutConstraint[] options)
        {
            return DoToggle(value, GUIControlContent.ForImage(image), GUI.skin.toggle, options);
        }

        public static bool Toggle(bool value, string text, params GUILayoutConstraint[] options)
        {
            return DoToggle(value, GUIControlContent.ForText(text), GUI.skin.toggle, options);
        }

        public static bool Toggle(bool value, GUIControlContent content, params GUILayoutConstraint[] options)
        {
            return DoToggle(value, content, GUI.skin.toggle, options);
        }

        public static bool Toggle(bool value, Texture image, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoToggle(value, GUIControlContent.ForImage(image), style, options);
        }

        public static bool Toggle(bool value, string text, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoToggle(value, GUIControlContent.ForText(text), style, options);
        }

        public static bool Toggle(bool value, GUIControlContent content, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoToggle(value, content, style, options);
        }

        private static bool DoToggle(bool value, GUIControlContent content, GUIStyle style,
                                     GUILayoutConstraint[] options)
        {
            return GUI.Toggle(GUILayoutUtility.GetRect(content, style, options), value, content, style);
        }

        public static string TextField(string text, params GUILayoutConstraint[] options)
        {
            return DoTextField(text, -1, false, GUI.skin.textField, options);
        }

        public static string TextField(string text, int maxLength, params GUILayoutConstraint[] options)
        {
            return DoTextField(text, maxLength, false, GUI.skin.textField, options);
        }

        public static string TextField(string text, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoTextField(text, -1, false, style, options);
        }

        // Multi-line, unlike the other forms of TextField.
        public static string TextField(string text, int maxLength, GUIStyle style,
                                       params GUILayoutConstraint[] options)
        {
            return DoTextField(text, maxLength, true, style, options);
        }

        public static string TextArea(string text, params GUILayoutConstraint[] options)
        {
            return DoTextField(text, -1, true, GUI.skin.textArea, options);
        }

        public static string TextArea(string text, int maxLength, params GUILayoutConstraint[] options)
        {
            return DoTextField(text, maxLength, true, GUI.skin.textArea, options);
        }

        public static string TextArea(string text, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoTextField(text, -1, true, style, options);
        }

        public static string TextArea(string text, int maxLength, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoTextField(text, maxLength, true, style, options);
        }

        // The focused field is measured with the text being composed, so it
        // grows as the input method adds to it.
        private static string DoTextField(string text, int maxLength, bool multiline, GUIStyle style,
                                          GUILayoutConstraint[] options)
        {
            int id = GUIUtility.AllocateControlID(1);
            GUIControlContent content = GUIControlContent.ForText(text);
            bool focused = id == GUIUtility.keyboardControl;
            if (focused)
                content = GUIControlContent.ForText(text + Input.compositionString);
            Rect rect = GUILayoutUtility.GetRect(content, style, options);
            if (focused)
                content = GUIControlContent.ForText(text);
            GUI.TextFieldControl(rect, id, content, multiline, maxLength, style);
            return content.text;
        }

        public static string PasswordField(string password, char maskChar, params GUILayoutConstraint[] options)
        {
            return DoPasswordField(password, maskChar, -1, GUI.skin.textField, options);
        }

        public static string PasswordField(string password, char maskChar, int maxLength,
                                           params GUILayoutConstraint[] options)
        {
            return DoPasswordField(password, maskChar, maxLength, GUI.skin.textField, options);
        }

        public static string PasswordField(string password, char maskChar, GUIStyle style,
                                           params GUILayoutConstraint[] options)
        {
            return DoPasswordField(password, maskChar, -1, style, options);
        }

        public static string PasswordField(string password, char maskChar, int maxLength, GUIStyle style,
                                           params GUILayoutConstraint[] options)
        {
            return DoPasswordField(password, maskChar, maxLength, style, options);
        }

        // Measured as a plain text field whatever the style; drawn with the
        // style.
        private static string DoPasswordField(string password, char maskChar, int maxLength, GUIStyle style,
                                              GUILayoutConstraint[] options)
        {
            GUIControlContent shown = GUIControlContent.ForText(GUI.PasswordFieldDisplayText(password, maskChar));
            Rect rect = GUILayoutUtility.GetRect(shown, GUI.skin.textField, options);
            return GUI.PasswordField(rect, password, maskChar, maxLength, style);
        }

        public static int Toolbar(int selected, string[] texts, params GUILayoutConstraint[] options)
        {
            return DoToolbar(selected, GUIControlContent.ListForTexts(texts), GUI.skin.button, options);
        }

        public static int Toolbar(int selected, Texture[] images, params GUILayoutConstraint[] options)
        {
            return DoToolbar(selected, GUIControlContent.ListForImages(images), GUI.skin.button, options);
        }

        public static int Toolbar(int selected, GUIControlContent[] contents, params GUILayoutConstraint[] options)
        {
            return DoToolbar(selected, contents, GUI.skin.button, options);
        }

        public static int Toolbar(int selected, string[] texts, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoToolbar(selected, GUIControlContent.ListForTexts(texts), style, options);
        }

        public static int Toolbar(int selected, Texture[] images, GUIStyle style, params GUILayoutConstraint[] options)
        {
            return DoToolbar(selected, GUIControlContent.ListForImages(images), style, options);
        }

        public static int Toolbar(int selected, GUIControlContent[] contents, GUIStyle style,
                                  params GUILayoutConstraint[] options)
        {
            return DoToolbar(selected, contents, style, options);
        }

        // As wide as its widest cell times the cells, plus the margins
        // between them, where neighbours overlap.
        private static int DoToolbar(int selected, GUIControlContent[] contents, GUIStyle style,
                                     GUILayoutConstraint[] options)
        {
            GUIStyle first, middle, last;
            GUI.FindCellStyles(ref style, out first, out middle, out last, GUI.kToolbarFirstSuffix,
                               GUI.kToolbarMiddleSuffix, GUI.kToolbarLastSuffix);
            int count = contents.Length;
            GUIStyle currentStyle = style, nextStyle = style, endStyle = style;
            if (count > 1)
            {
                currentStyle = first;
                nextStyle = middle;
                endStyle = last;
            }
            int margins = currentStyle.margin.left;
            float width = 0, height = 0;
            for (int i = 0; i < count; i++)
            {
                if (i == count - 2)
                {
                    currentStyle = nextStyle;
                    nextStyle = endStyle;
                }
                if (i == count - 1)
                    currentStyle = endStyle;
                Vector2 size = currentStyle.CalcSize(contents[i]);
                width = Mathf.Max(width, size.x);
                height = Mathf.Max(height, size.y);
                if (i == count - 1)
                    margins += currentStyle.margin.right;
                else
                    margins += Mathf.Max(currentStyle.margin.right, nextStyle.margin.left);
            }
            width = width * count + margins;
            Rect rect = GUILayoutUtility.GetRect(width, height, style, options);
            return GUI.Toolbar(rect, selected, contents, style);
        }

        public static int SelectionGrid(int selected, string[] texts, int xCount, params GUILayoutConstraint[] options)
        {
            return DoSelectionGrid(selected, GUIControlContent.ListForTexts(texts), xCount, GUI.skin.button, options);
        }

        public static int SelectionGrid(int selected, Texture[] images, int xCount, params GUILayoutConstraint[] options)
        {
            return DoSelectionGrid(selected, GUIControlContent.ListForImages(images), xCount, GUI.skin.button, options);
        }

        public static int SelectionGrid(int selected, GUIControlContent[] contents, int xCount,
                                        params GUILayoutConstraint[] options)
        {
            return DoSelectionGrid(selected, contents, xCount, GUI.skin.button, options);
        }

        public static int SelectionGrid(int selected, string[] texts, int xCount, GUIStyle style,
                                        params GUILayoutConstraint[] options)
        {
            return DoSelectionGrid(selected, GUIControlContent.ListForTexts(texts), xCount, style, options);
        }

        public static int SelectionGrid(int selected, Texture[] images, int xCount, GUIStyle style,
                                        params GUILayoutConstraint[] options)
        {
            return DoSelectionGrid(selected, GUIControlContent.ListForImages(images), xCount, style, options);
        }

        public static int SelectionGrid(int selected, GUIControlContent[] contents, int xCount, GUIStyle style,
                                        params GUILayoutConstraint[] options)
        {
            return DoSelectionGrid(selected, contents, xCount, style, options);
        }

        private static int DoSelectionGrid(int selected, GUIControlContent[] contents, int xCount, GUIStyle style,
                                           GUILayoutConstraint[] options)
        {
            Rect rect = GUILayoutGridElement.GetGridRect(contents, xCount, style, options);
            return GUI.SelectionGrid(rect, selected, contents, xCount, style);
        }

        public static float HorizontalSlider(float value, float leftValue, float rightValue,
                                             params GUILayoutConstraint[] options)
        {
            GUISkin skin = GUI.skin;
            return HorizontalSlider(value, leftValue, rightValue, skin.horizontalSlider, skin.horizontalSliderThumb,
                                    options);
        }

        public static float HorizontalSlider(float value, float leftValue, float rightValue, GUIStyle slider,
                                             GUIStyle thumb, params GUILayoutConstraint[] options)
        {
            Rect rect = DoSlider(kHorizontalMeasure, slider, options);
            return GUI.HorizontalSlider(rect, value, leftValue, rightValue, slider, thumb);
        }

        public static float VerticalSlider(float value, float topValue, float bottomValue,
                                           params GUILayoutConstraint[] options)
        {
            GUISkin skin = GUI.skin;
            return VerticalSlider(value, topValue, bottomValue, skin.verticalSlider, skin.verticalSliderThumb, options);
        }

        public static float VerticalSlider(float value, float topValue, float bottomValue, GUIStyle slider,
                                           GUIStyle thumb, params GUILayoutConstraint[] options)
        {
            Rect rect = DoSlider(kVerticalSliderMeasure, slider, options);
            return GUI.VerticalSlider(rect, value, topValue, bottomValue, slider, thumb);
        }

        public static float HorizontalScrollbar(float value, float size, float leftValue, float rightValue,
                                                params GUILayoutConstraint[] options)
        {
            return HorizontalScrollbar(value, size, leftValue, rightValue, GUI.skin.horizontalScrollbar, options);
        }

        public static float HorizontalScrollbar(float value, float size, float leftValue, float rightValue,
                                                GUIStyle style, params GUILayoutConstraint[] options)
        {
            Rect rect = DoSlider(kHorizontalMeasure, style, options);
            return GUI.HorizontalScrollbar(rect, value, size, leftValue, rightValue, style);
        }

        public static float VerticalScrollbar(float value, float size, float topValue, float bottomValue,
                                              params GUILayoutConstraint[] options)
        {
            return VerticalScrollbar(value, size, topValue, bottomValue, GUI.skin.verticalScrollbar, options);
        }

        public static float VerticalScrollbar(float value, float size, float topValue, float bottomValue,
                                              GUIStyle style, params GUILayoutConstraint[] options)
        {
            Rect rect = DoSlider(kVerticalScrollbarMeasure, style, options);
            return GUI.VerticalScrollbar(rect, value, size, topValue, bottomValue, style);
        }

        private static Rect DoSlider(string measure, GUIStyle style, GUILayoutConstraint[] options)
        {
            return GUILayoutUtility.GetRect(GUIControlContent.ForText(measure), style, options);
        }
    }
}

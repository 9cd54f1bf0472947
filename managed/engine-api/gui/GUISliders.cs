namespace OrrexEngine
{
    // Sliders and scrollbars. A scrollbar is a slider with a thumb size and
    // an arrow button at each end that steps the value while held: at once,
    // then after 250 ms, then every 30 ms.
    public sealed partial class GUI
    {
        // A styled scrollbar's parts are the skin's styles of its name with
        // these suffixes, as the skin's own scrollbar slots are named.
        private const string kScrollbarThumbSuffix = "thumb";
        private const string kScrollbarLeftButtonSuffix = "leftbutton";
        private const string kScrollbarRightButtonSuffix = "rightbutton";
        private const string kScrollbarUpButtonSuffix = "upbutton";
        private const string kScrollbarDownButtonSuffix = "downbutton";

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            GUISkin current = skin;
            return HorizontalSlider(position, value, leftValue, rightValue, current.horizontalSlider,
                                    current.horizontalSliderThumb);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue,
                                             GUIStyle slider, GUIStyle thumb)
        {
            GUIUtility.CheckInsideGUI();
            int id = GUIUtility.AllocateControlID(sliderHint, 0, position);
            return Slider(position, value, 0, leftValue, rightValue, slider, thumb, true, id);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            GUISkin current = skin;
            return VerticalSlider(position, value, topValue, bottomValue, current.verticalSlider,
                                  current.verticalSliderThumb);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue,
                                           GUIStyle slider, GUIStyle thumb)
        {
            GUIUtility.CheckInsideGUI();
            int id = GUIUtility.AllocateControlID(sliderHint, 0, position);
            return Slider(position, value, 0, topValue, bottomValue, slider, thumb, false, id);
        }

        public static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider,
                                   GUIStyle thumb, bool horiz, int id)
        {
            GUIUtility.CheckInsideGUI();
            SliderHandler handler = new SliderHandler(position, value, size, start, end, slider, thumb, horiz, id);
            return handler.Handle();
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue)
        {
            GUISkin current = skin;
            return ScrollbarControl(position, value, size, leftValue, rightValue, current.horizontalScrollbar,
                                    current.horizontalScrollbarThumb, current.horizontalScrollbarLeftButton,
                                    current.horizontalScrollbarRightButton, true);
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue, GUIStyle style)
        {
            GUISkin current = skin;
            string name = style.name;
            return ScrollbarControl(position, value, size, leftValue, rightValue, style,
                                    current.GetStyle(name + kScrollbarThumbSuffix),
                                    current.GetStyle(name + kScrollbarLeftButtonSuffix),
                                    current.GetStyle(name + kScrollbarRightButtonSuffix), true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue,
                                              float bottomValue)
        {
            GUISkin current = skin;
            return ScrollbarControl(position, value, size, topValue, bottomValue, current.verticalScrollbar,
                                    current.verticalScrollbarThumb, current.verticalScrollbarUpButton,
                                    current.verticalScrollbarDownButton, false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue,
                                              float bottomValue, GUIStyle style)
        {
            GUISkin current = skin;
            string name = style.name;
            return ScrollbarControl(position, value, size, topValue, bottomValue, style,
                                    current.GetStyle(name + kScrollbarThumbSuffix),
                                    current.GetStyle(name + kScrollbarUpButtonSuffix),
                                    current.GetStyle(name + kScrollbarDownButtonSuffix), false);
        }

        internal static float ScrollbarControl(Rect position, float value, float size, float leftValue,
                                               float rightValue, GUIStyle slider, GUIStyle thumb,
                                               GUIStyle leftButton, GUIStyle rightButton, bool horiz)
        {
            GUIUtility.CheckInsideGUI();
            int id = GUIUtility.AllocateControlID(sliderHint, 2, position);
            Rect trough, first, second;
            if (horiz)
            {
                trough = new Rect(position.x + leftButton.fixedWidth, position.y,
                                  position.width - leftButton.fixedWidth - rightButton.fixedWidth, position.height);
                first = new Rect(position.x, position.y, leftButton.fixedWidth, position.height);
                second = new Rect(position.x + position.width - rightButton.fixedWidth, position.y,
                                  rightButton.fixedWidth, position.height);
            }
            else
            {
                trough = new Rect(position.x, position.y + leftButton.fixedHeight, position.width,
                                  position.height - leftButton.fixedHeight - rightButton.fixedHeight);
                first = new Rect(position.x, position.y, position.width, leftButton.fixedHeight);
                second = new Rect(position.x, position.y + position.height - rightButton.fixedHeight, position.width,
                                  rightButton.fixedHeight);
            }
            value = Slider(trough, value, size, leftValue, rightValue, slider, thumb, horiz, id);
            Event current = Event.current;
            bool wasMouseUp = current.type == EventType.MouseUp;
            float sign = leftValue < rightValue ? 1 : -1;
            if (ScrollbarStepButton(id, first, leftButton))
                value -= scrollStepSize * sign;
            if (ScrollbarStepButton(id, second, rightButton))
                value += scrollStepSize * sign;
            if (wasMouseUp && current.type == EventType.Used)
                scrollControlID = 0;
            if (leftValue < rightValue)
                return Mathf.Clamp(value, leftValue, rightValue - size);
            return Mathf.Clamp(value, rightValue, leftValue - size);
        }

        // A held arrow: the first report steps at once, later ones when the
        // step time is due.
        internal static bool ScrollbarStepButton(int scrollbarID, Rect rect, GUIStyle style)
        {
            bool result = false;
            if (!RepeatButtonControl(rect, GUIControlContent.none, style, 2))
                return false;
            bool firstStep = scrollControlID != scrollbarID;
            scrollControlID = scrollbarID;
            if (firstStep)
            {
                s_Changed = true;
                result = true;
                nextRepeatStepTime = SystemClock.now.AddMilliseconds(250);
            }
            else if (SystemClock.now >= nextRepeatStepTime)
            {
                s_Changed = true;
                result = true;
                nextRepeatStepTime = SystemClock.now.AddMilliseconds(30);
            }
            if (Event.current.type == EventType.Repaint)
                InternalRepaintEditorWindow();
            return result;
        }
    }
}

using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The immediate-mode GUI's shared state: the skin, the three tints, the
    // enabled and changed flags, the matrix, the tooltip, the control-ID
    // hints and what the scroll views and windows keep between calls. Main
    // thread only.
    public sealed partial class GUI
    {
        internal static float scrollStepSize;
        internal static int scrollControlID;
        internal static int hotTextField;
        private static GUISkin s_Skin;
        private static bool s_Changed;
        private static Color s_Color;
        private static Color s_BackgroundColor;
        private static Color s_ContentColor;
        private static bool s_Enabled;
        internal static string explicitTooltip;
        internal static string lastTooltip;
        internal static string s_MouseTooltip;
        private static Rect s_TooltipRect;
        internal static int boxHint;
        internal static int buttonHint;
        internal static int repeatButtonHint;
        internal static int toggleHint;
        internal static int buttonGridHint;
        internal static int sliderHint;
        internal static int beginGroupHint;
        internal static int scrollViewHint;
        internal static Stack scrollViewStates;
        internal static int windowToFocus;
        internal static bool windowsChanged;
        internal static GUIWindowList gameWindowList;
        private static DateTime s_NextRepeatStepTime;
        private static int s_TroughPressSide;

        public delegate void WindowFunction(int id);

        static GUI()
        {
            scrollStepSize = 10;
            hotTextField = -1;
            s_Changed = false;
            s_Color = Color.white;
            s_BackgroundColor = Color.white;
            s_ContentColor = Color.white;
            s_Enabled = true;
            explicitTooltip = "";
            lastTooltip = "";
            s_MouseTooltip = "";
            boxHint = "Box".GetHashCode();
            buttonHint = "Button".GetHashCode();
            repeatButtonHint = "repeatButton".GetHashCode();
            toggleHint = "Toggle".GetHashCode();
            buttonGridHint = "ButtonGrid".GetHashCode();
            sliderHint = "Slider".GetHashCode();
            beginGroupHint = "BeginGroup".GetHashCode();
            scrollViewHint = "scrollView".GetHashCode();
            scrollViewStates = new Stack();
            windowToFocus = -1;
            windowsChanged = false;
            nextRepeatStepTime = DateTime.Now;
        }

        public GUI()
        {
        }

        // An absent (or destroyed) skin selects the default skin.
        public static GUISkin skin
        {
            get
            {
                GUIUtility.CheckInsideGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.CheckInsideGUI();
                if (value == null)
                    value = GUIUtility.GetDefaultSkin();
                s_Skin = value;
                value.MakeCurrent();
            }
        }

        // BeginGUI's reset, as assigning null: inside the frame already, and
        // null needs no asking whether it is a destroyed skin.
        internal static void SelectDefaultSkin()
        {
            GUISkin value = GUIUtility.GetDefaultSkin();
            s_Skin = value;
            value.MakeCurrent();
        }

        public static Color color
        {
            get { return s_Color; }
            set
            {
                s_Color = value;
                UpdateColors();
            }
        }

        public static Color backgroundColor
        {
            get { return s_BackgroundColor; }
            set
            {
                s_BackgroundColor = value;
                UpdateColors();
            }
        }

        public static Color contentColor
        {
            get { return s_ContentColor; }
            set
            {
                s_ContentColor = value;
                UpdateColors();
            }
        }

        // Set by controls whose value the user changed.
        public static bool changed
        {
            get { return s_Changed; }
            set { s_Changed = value; }
        }

        // Whether controls react to input; a disabled GUI still lays out and
        // draws.
        public static bool enabled
        {
            get { return s_Enabled; }
            set
            {
                s_Enabled = value;
                Internal_SetEnabled(value);
            }
        }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set
            {
                Event current = Event.current;
                GUIClip.SetMatrix(current, current.type, value);
            }
        }

        // The content under the mouse first, then one the script set in this
        // pass, then the last one hovered in it.
        public static string tooltip
        {
            get
            {
                if (s_MouseTooltip.Length != 0)
                    return s_MouseTooltip;
                if (explicitTooltip.Length != 0)
                    return explicitTooltip;
                return lastTooltip;
            }
            set
            {
                s_MouseTooltip = value;
                explicitTooltip = value;
                lastTooltip = value;
            }
        }

        public static string mouseTooltip
        {
            get { return s_MouseTooltip; }
        }

        public static Rect tooltipRect
        {
            get { return s_TooltipRect; }
            set { s_TooltipRect = value; }
        }

        internal static DateTime nextRepeatStepTime
        {
            get { return s_NextRepeatStepTime; }
            set { s_NextRepeatStepTime = value; }
        }

        internal static int troughPressSide
        {
            get { return s_TroughPressSide; }
            set { s_TroughPressSide = value; }
        }

        internal static void UpdateColors()
        {
            Internal_UpdateColors(s_Color, s_BackgroundColor, s_ContentColor);
        }

        // Each pass starts untinted and enabled; the last tooltip stays.
        internal static void ResetState()
        {
            s_Color = Color.white;
            s_BackgroundColor = Color.white;
            s_ContentColor = Color.white;
            enabled = true;
            explicitTooltip = "";
            s_MouseTooltip = "";
            UpdateColors();
        }

        // The innermost open scroll view, null when none is open.
        internal static GUIScrollViewState TopScrollViewState()
        {
            if (scrollViewStates.Count == 0)
                return null;
            return (GUIScrollViewState)scrollViewStates.Peek();
        }

        public static void FocusWindow(int windowID)
        {
            GUIUtility.CheckInsideGUI();
            windowToFocus = windowID;
        }

        public static void UnfocusWindow()
        {
            GUIUtility.CheckInsideGUI();
            windowToFocus = -1;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetEnabled(bool enab);
    }
}

using System;

namespace OrrexEngine
{
    // The automatic layout's structure: spaces, horizontal and vertical
    // groups, fixed areas, scroll views and laid-out windows, and the
    // options that size what they hold.
    public sealed partial class GUIAutoLayout
    {
        // A flexible space outweighs any stretching control.
        private const int kFlexibleSpaceStretch = 10000;
        private const string kVerticalBarSuffix = "verticalscrollbar";
        private const string kHorizontalBarSuffix = "horizontalscrollbar";

        // Constraints are never changed once made, so these few serve every call.
        private static readonly GUILayoutConstraint s_ExpandWidth =
            new GUILayoutConstraint(GUILayoutConstraintKind.ExpandWidth, 1);
        private static readonly GUILayoutConstraint s_KeepWidth =
            new GUILayoutConstraint(GUILayoutConstraintKind.ExpandWidth, 0);
        private static readonly GUILayoutConstraint s_ExpandHeight =
            new GUILayoutConstraint(GUILayoutConstraintKind.ExpandHeight, 1);
        private static readonly GUILayoutConstraint s_KeepHeight =
            new GUILayoutConstraint(GUILayoutConstraintKind.ExpandHeight, 0);
        private static readonly GUILayoutConstraint s_FlexibleWidth =
            new GUILayoutConstraint(GUILayoutConstraintKind.ExpandWidth, kFlexibleSpaceStretch);
        private static readonly GUILayoutConstraint s_FlexibleHeight =
            new GUILayoutConstraint(GUILayoutConstraintKind.ExpandHeight, kFlexibleSpaceStretch);

        public static void Space(float pixels)
        {
            GUIUtility.CheckInsideGUI();
            if (GUILayoutUtility.currentContainer.isVertical)
                GUILayoutUtility.GetRect(0, pixels, GUILayoutUtility.spaceStyle, Height(pixels));
            else
                GUILayoutUtility.GetRect(pixels, 0, GUILayoutUtility.spaceStyle, Width(pixels));
        }

        public static void FlexibleSpace()
        {
            GUIUtility.CheckInsideGUI();
            GUILayoutConstraint option = GUILayoutUtility.currentContainer.isVertical ? s_FlexibleHeight
                                                                                       : s_FlexibleWidth;
            GUILayoutUtility.GetRect(0, 0, GUILayoutUtility.spaceStyle, option);
        }

        public static void BeginHorizontal(params GUILayoutConstraint[] options)
        {
            BeginStack(GUIControlContent.none, GUIStyle.none, options, false);
        }

        public static void BeginHorizontal(GUIStyle style, params GUILayoutConstraint[] options)
        {
            BeginStack(GUIControlContent.none, style, options, false);
        }

        public static void BeginHorizontal(string text, GUIStyle style, params GUILayoutConstraint[] options)
        {
            BeginStack(GUIControlContent.ForText(text), style, options, false);
        }

        public static void BeginHorizontal(Texture image, GUIStyle style, params GUILayoutConstraint[] options)
        {
            BeginStack(GUIControlContent.ForImage(image), style, options, false);
        }

        public static void BeginHorizontal(GUIControlContent content, GUIStyle style, params GUILayoutConstraint[] options)
        {
            BeginStack(content, style, options, false);
        }

        public static void EndHorizontal()
        {
            GUILayoutUtility.EndLayoutContainer();
        }

        public static void BeginVertical(params GUILayoutConstraint[] options)
        {
            BeginStack(GUIControlContent.none, GUIStyle.none, options, true);
        }

        public static void BeginVertical(GUIStyle style, params GUILayoutConstraint[] options)
        {
            BeginStack(GUIControlContent.none, style, options, true);
        }

        public static void BeginVertical(string text, GUIStyle style, params GUILayoutConstraint[] options)
        {
            BeginStack(GUIControlContent.ForText(text), style, options, true);
        }

        public static void BeginVertical(Texture image, GUIStyle style, params GUILayoutConstraint[] options)
        {
            BeginStack(GUIControlContent.ForImage(image), style, options, true);
        }

        public static void BeginVertical(GUIControlContent content, GUIStyle style, params GUILayoutConstraint[] options)
        {
            BeginStack(content, style, options, true);
        }

        public static void EndVertical()
        {
            GUILayoutUtility.EndLayoutContainer();
        }

        // Any style but the shared empty one itself draws a box behind the
        // group, an equal copy of it too.
        private static void BeginStack(GUIControlContent content, GUIStyle style, GUILayoutConstraint[] options,
                                       bool vertical)
        {
            GUILayoutContainer group = GUILayoutUtility.BeginLayoutContainer(style, options, typeof(GUILayoutContainer));
            group.isVertical = vertical;
            if (!ReferenceEquals(style, GUIStyle.none))
                GUI.Box(group.rect, content, style);
        }

        public static void BeginArea(Rect screenRect)
        {
            BeginArea(screenRect, GUIControlContent.none, GUIStyle.none);
        }

        public static void BeginArea(Rect screenRect, string text)
        {
            BeginArea(screenRect, GUIControlContent.ForText(text), GUIStyle.none);
        }

        public static void BeginArea(Rect screenRect, Texture image)
        {
            BeginArea(screenRect, GUIControlContent.ForImage(image), GUIStyle.none);
        }

        public static void BeginArea(Rect screenRect, GUIControlContent content)
        {
            BeginArea(screenRect, content, GUIStyle.none);
        }

        public static void BeginArea(Rect screenRect, GUIStyle style)
        {
            BeginArea(screenRect, GUIControlContent.none, style);
        }

        public static void BeginArea(Rect screenRect, string text, GUIStyle style)
        {
            BeginArea(screenRect, GUIControlContent.ForText(text), style);
        }

        public static void BeginArea(Rect screenRect, Texture image, GUIStyle style)
        {
            BeginArea(screenRect, GUIControlContent.ForImage(image), style);
        }

        // An area is the rectangle's size in every layout event, whatever it
        // holds, and a GUI group its controls are placed in.
        public static void BeginArea(Rect screenRect, GUIControlContent content, GUIStyle style)
        {
            GUIUtility.CheckInsideGUI();
            GUILayoutContainer area = GUILayoutUtility.BeginLayoutArea(style, typeof(GUILayoutContainer));
            if (Event.current.rawType == EventType.Layout)
            {
                area.resetPosition = true;
                area.minWidth = area.maxWidth = screenRect.width;
                area.minHeight = area.maxHeight = screenRect.height;
                area.rect = Rect.MinMaxRect(screenRect.x, screenRect.y, area.rect.xMax, area.rect.yMax);
            }
            GUI.BeginGroup(area.rect, content, style);
        }

        // A used event leaves both the layout and the GUI group open: the
        // frame's end closes the clip.
        public static void EndArea()
        {
            GUIUtility.CheckInsideGUI();
            if (Event.current.rawType == EventType.Used)
                return;
            GUILayoutUtility.EndLayoutContainer();
            GUI.EndGroup();
        }

        public static Vector2 BeginScrollView(Vector2 scrollPosition, params GUILayoutConstraint[] options)
        {
            GUISkin skin = GUI.skin;
            return BeginScrollView(scrollPosition, false, false, skin.horizontalScrollbar, skin.verticalScrollbar,
                                   skin.scrollView, options);
        }

        public static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              params GUILayoutConstraint[] options)
        {
            GUISkin skin = GUI.skin;
            return BeginScrollView(scrollPosition, alwaysShowHorizontal, alwaysShowVertical, skin.horizontalScrollbar,
                                   skin.verticalScrollbar, skin.scrollView, options);
        }

        public static Vector2 BeginScrollView(Vector2 scrollPosition, GUIStyle horizontalScrollbar,
                                              GUIStyle verticalScrollbar, params GUILayoutConstraint[] options)
        {
            return BeginScrollView(scrollPosition, false, false, horizontalScrollbar, verticalScrollbar,
                                   GUI.skin.scrollView, options);
        }

        public static Vector2 BeginScrollView(Vector2 scrollPosition, GUIStyle style)
        {
            return BeginScrollView(scrollPosition, style, null);
        }

        // The bars are the skin's styles of the style's name with a suffix,
        // else the skin's own bars.
        public static Vector2 BeginScrollView(Vector2 scrollPosition, GUIStyle style,
                                              params GUILayoutConstraint[] options)
        {
            GUISkin skin = GUI.skin;
            string name = style.name;
            GUIStyle vertical = skin.FindStyle(name + kVerticalBarSuffix);
            if (vertical == null)
                vertical = skin.verticalScrollbar;
            GUIStyle horizontal = skin.FindStyle(name + kHorizontalBarSuffix);
            if (horizontal == null)
                horizontal = skin.horizontalScrollbar;
            return BeginScrollView(scrollPosition, false, false, horizontal, vertical, style, options);
        }

        public static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              params GUILayoutConstraint[] options)
        {
            return BeginScrollView(scrollPosition, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                                   verticalScrollbar, GUI.skin.scrollView, options);
        }

        public static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              GUIStyle background, params GUILayoutConstraint[] options)
        {
            GUIUtility.CheckInsideGUI();
            GUILayoutScrollContainer view = (GUILayoutScrollContainer)GUILayoutUtility.BeginLayoutContainer(
                background, null, typeof(GUILayoutScrollContainer));
            if (Event.current.rawType == EventType.Layout)
            {
                view.resetPosition = true;
                view.isVertical = true;
                view.stretchWidth = 1;
                view.stretchHeight = 1;
                view.verticalBarStyle = verticalScrollbar;
                view.horizontalBarStyle = horizontalScrollbar;
                view.showVerticalBar = alwaysShowVertical;
                view.showHorizontalBar = alwaysShowHorizontal;
                view.ApplyConstraints(options);
            }
            return GUI.BeginScrollView(view.rect, scrollPosition, new Rect(0, 0, view.viewWidth, view.viewHeight),
                                       alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                                       verticalScrollbar, background);
        }

        public static void EndScrollView()
        {
            EndScrollView(true);
        }

        public static void EndScrollView(bool handleScrollWheel)
        {
            GUILayoutUtility.EndLayoutContainer();
            GUI.EndScrollView(handleScrollWheel);
        }

        public static GUILayoutConstraint Width(float width)
        {
            return GUILayoutConstraint.Sized(GUILayoutConstraintKind.ExactWidth, width);
        }

        public static GUILayoutConstraint MinWidth(float width)
        {
            return GUILayoutConstraint.Sized(GUILayoutConstraintKind.MinimumWidth, width);
        }

        public static GUILayoutConstraint MaxWidth(float width)
        {
            return GUILayoutConstraint.Sized(GUILayoutConstraintKind.MaximumWidth, width);
        }

        public static GUILayoutConstraint Height(float height)
        {
            return GUILayoutConstraint.Sized(GUILayoutConstraintKind.ExactHeight, height);
        }

        public static GUILayoutConstraint MinHeight(float height)
        {
            return GUILayoutConstraint.Sized(GUILayoutConstraintKind.MinimumHeight, height);
        }

        public static GUILayoutConstraint MaxHeight(float height)
        {
            return GUILayoutConstraint.Sized(GUILayoutConstraintKind.MaximumHeight, height);
        }

        public static GUILayoutConstraint ExpandWidth(bool expand)
        {
            return expand ? s_ExpandWidth : s_KeepWidth;
        }

        public static GUILayoutConstraint ExpandHeight(bool expand)
        {
            return expand ? s_ExpandHeight : s_KeepHeight;
        }
    }
}

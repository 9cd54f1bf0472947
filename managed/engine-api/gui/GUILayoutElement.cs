using System;
using System.Globalization;
using System.Text;

namespace OrrexEngine
{
    public enum GUILayoutConstraintKind
    {
        ExactWidth = 0,
        ExactHeight = 1,
        MinimumWidth = 2,
        MaximumWidth = 3,
        MinimumHeight = 4,
        MaximumHeight = 5,
        ExpandWidth = 6,
        ExpandHeight = 7,
        // 8 to 12 are reserved and ignored.
        ItemSpacing = 13,
    }

    // One layout option: a float for the sizes, an int for the expand flags
    // and the spacing. GUIAutoLayout makes them; none is changed once made.
    public sealed class GUILayoutConstraint
    {
        internal GUILayoutConstraintKind kind;
        internal object value;

        // Scripts make their options anew in every event of every frame,
        // mostly the same one for many controls: the last made of each size
        // kind is handed out again for the same size, so that a frame's
        // options need not allocate a constraint and a box each
        // (GUILayoutBench: over half of a laid-out frame's bytes).
        private static readonly GUILayoutConstraint[] s_LastSized =
            new GUILayoutConstraint[(int)GUILayoutConstraintKind.MaximumHeight + 1];

        internal GUILayoutConstraint(GUILayoutConstraintKind kind, object value)
        {
            this.kind = kind;
            this.value = value;
        }

        // A size option of one of the kinds ExactWidth to MaximumHeight.
        // Zeros are made anew: == does not tell 0 from -0 (nor is NaN equal).
        internal static GUILayoutConstraint Sized(GUILayoutConstraintKind kind, float size)
        {
            GUILayoutConstraint last = s_LastSized[(int)kind];
            if (last != null && size != 0 && (float)last.value == size)
                return last;
            last = new GUILayoutConstraint(kind, size);
            s_LastSized[(int)kind] = last;
            return last;
        }
    }

    // What one automatically placed control asks for: a size range, stretch
    // units and a style whose margin it keeps from its neighbours. The layout
    // event measures it and gives it its rect; later events read the rect.
    internal class GUILayoutElement
    {
        private GUIStyle m_Style;
        internal float minWidth;
        internal float maxWidth;
        internal float minHeight;
        internal float maxHeight;
        internal Rect rect;
        internal int stretchWidth;
        internal int stretchHeight;

        internal static Rect placeholderRect;
        internal static int debugIndent;

        static GUILayoutElement()
        {
            placeholderRect = new Rect(0, 0, 1, 1);
        }

        internal GUILayoutElement(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            m_Style = GUIStyle.none;
            rect = new Rect(0, 0, 0, 0);
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            if (style == null)
                style = GUIStyle.none;
            this.style = style;
        }

        internal GUILayoutElement(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                                  GUILayoutConstraint[] constraints)
        {
            Init(minWidth, maxWidth, minHeight, maxHeight, style, constraints);
        }

        // As the constructor with constraints, also for an element used again.
        internal void Init(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                           GUILayoutConstraint[] constraints)
        {
            m_Style = GUIStyle.none;
            rect = new Rect(0, 0, 0, 0);
            stretchWidth = stretchHeight = 0;
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style;
            ApplyConstraints(constraints);
        }

        internal GUIStyle style
        {
            get { return m_Style; }
            set
            {
                m_Style = value;
                ApplyStyle(value);
            }
        }

        internal virtual RectOffset layoutMargin
        {
            get { return m_Style.margin; }
        }

        // A value of the wrong boxed type raises the runtime's cast
        // exception.
        internal virtual void ApplyConstraints(GUILayoutConstraint[] constraints)
        {
            if (constraints == null)
                return;
            foreach (GUILayoutConstraint constraint in constraints)
            {
                switch (constraint.kind)
                {
                case GUILayoutConstraintKind.ExactWidth:
                    minWidth = maxWidth = (float)constraint.value;
                    stretchWidth = 0;
                    break;
                case GUILayoutConstraintKind.ExactHeight:
                    minHeight = maxHeight = (float)constraint.value;
                    stretchHeight = 0;
                    break;
                case GUILayoutConstraintKind.MinimumWidth:
                    minWidth = (float)constraint.value;
                    if (maxWidth < minWidth)
                        maxWidth = minWidth;
                    break;
                case GUILayoutConstraintKind.MaximumWidth:
                    maxWidth = (float)constraint.value;
                    if (minWidth > maxWidth)
                        minWidth = maxWidth;
                    stretchWidth = 0;
                    break;
                case GUILayoutConstraintKind.MinimumHeight:
                    minHeight = (float)constraint.value;
                    if (maxHeight < minHeight)
                        maxHeight = minHeight;
                    break;
                case GUILayoutConstraintKind.MaximumHeight:
                    maxHeight = (float)constraint.value;
                    if (minHeight > maxHeight)
                        minHeight = maxHeight;
                    stretchHeight = 0;
                    break;
                case GUILayoutConstraintKind.ExpandWidth:
                    stretchWidth = (int)constraint.value;
                    break;
                case GUILayoutConstraintKind.ExpandHeight:
                    stretchHeight = (int)constraint.value;
                    break;
                }
            }
            if (maxWidth != 0 && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0 && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        // A fixed size never stretches.
        internal virtual void ApplyStyle(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        internal virtual void PlaceVertically(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        internal virtual void PlaceHorizontally(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        internal virtual void MeasureHeight()
        {
        }

        internal virtual void MeasureWidth()
        {
        }

        internal static string Indentation()
        {
            return new string(' ', debugIndent);
        }

        public override string ToString()
        {
            return Indentation() + String.Format(CultureInfo.InvariantCulture,
                                                 "{0} {1} x {2}-{3} y {4}-{5} width {6}-{7}{8} height {9}-{10}{11}",
                                                 m_Style != null ? m_Style.name : "(no style)", GetType().Name, rect.x,
                                                 rect.x + rect.width, rect.y, rect.y + rect.height, minWidth, maxWidth,
                                                 stretchWidth != 0 ? " stretched" : "", minHeight, maxHeight,
                                                 stretchHeight != 0 ? " stretched" : "");
        }
    }
}

using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using OrrexEngine;

// Behaviours with an OnGUI as games write them: three control IDs each
// event and one style drawn on repaint. GUIFrameBench.cpp times a layout and
// a repaint event over 100 and 500 of them against the same calls from one
// managed loop.
namespace OrrexBench
{
    public class GUIFrameScript : MonoBehaviour
    {
        public static GUIStyle style;
        static readonly Rect area = new Rect(10, 10, 100, 30);

        void OnGUI()
        {
            int first = GUIUtility.AllocateControlID(11, 0);
            GUIUtility.AllocateControlID(12, 1);
            GUIUtility.AllocateControlID(13, 0, area);
            if (Event.current.type == EventType.Repaint)
                style.Draw(area, GUIControlContent.none, first);
        }
    }

    public static class GUIFrameLoops
    {
        static IntPtr s_List;
        static GUIStyleArguments s_Arguments;

        // The same entries as IDList's and GUIStyle's, bound to these names.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int CalculateNextFromHintList(IntPtr list, int hint);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ResetIdx(IntPtr list);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Draw(ref GUIStyleArguments arguments, string text, bool isHover, bool isActive, bool on,
                                        bool hasKeyboardFocus);

        // GUIStyleDrawArguments' layout.
        public struct GUIStyleArguments
        {
            public Texture image;
            public IntPtr style;
            public Rect position;
        }

        public static void Setup(IntPtr list)
        {
            GUIFrameScript.style = new GUIStyle();
            s_List = list;
            FieldInfo pointer = typeof(GUIStyle).GetField("m_Ptr", BindingFlags.Instance | BindingFlags.NonPublic);
            s_Arguments.style = (IntPtr)pointer.GetValue(GUIFrameScript.style);
            s_Arguments.position = new Rect(10, 10, 100, 30);
        }

        // What the behaviours' two passes call, from one loop: each takes
        // three IDs on layout and on repaint, and draws once on repaint.
        public static void Baseline(int behaviours)
        {
            for (int pass = 0; pass < 2; pass++)
            {
                for (int i = 0; i < behaviours; i++)
                {
                    ResetIdx(s_List);
                    CalculateNextFromHintList(s_List, 11);
                    CalculateNextFromHintList(s_List, 12);
                    CalculateNextFromHintList(s_List, 13);
                    if (pass == 1)
                        Draw(ref s_Arguments, null, false, false, false, false);
                }
            }
        }
    }
}

using System;
using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // The managed face of the native clip stack: nested rectangles that map
    // between screen and GUI coordinates. The calls that take the event
    // rewrite its pointer position into the new top entry.
    public sealed partial class GUIClip
    {
        public GUIClip()
        {
        }

        public static void Push(Rect screenRect)
        {
            Push(screenRect, Vector2.zero);
        }

        public static void Push(Rect screenRect, Vector2 scrollOffset)
        {
            Push(screenRect, scrollOffset, Vector2.zero, false);
        }

        public static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            Event current = Event.current;
            Internal_Push(current, current.type, screenRect, scrollOffset, renderOffset, resetOffset);
        }

        public static void Pop()
        {
            Event current = Event.current;
            Pop(current, current.type);
        }

        public static void Begin()
        {
            Event current = Event.current;
            Begin(current, current.type);
        }

        public static void End()
        {
            End(Event.current.type);
        }

        public static void Reapply()
        {
            Event current = Event.current;
            Reapply(current, current.type);
        }

        public static Vector2 Unclip(Vector2 pos)
        {
            Unclip_Vector2_icall(ref pos);
            return pos;
        }

        public static Rect Unclip(Rect rect)
        {
            Unclip_Rect_icall(ref rect);
            return rect;
        }

        public static Vector2 Clip(Vector2 absolutePos)
        {
            Clip_Vector2_icall(ref absolutePos);
            return absolutePos;
        }

        public static Rect Clip(Rect absoluteRect)
        {
            Clip_Rect_icall(ref absoluteRect);
            return absoluteRect;
        }

        public static Vector2 GetAbsoluteMousePosition()
        {
            Vector2 result = Vector2.zero;
            INTERNAL_GetAbsoluteMousePosition(out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Begin(Event evt, EventType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Pop(Event evt, EventType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Reapply(Event evt, EventType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void End(EventType type);

        // After an exception: the stack emptied without messages.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndThroughException();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 GetMatrix();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_GetAbsoluteMousePosition(out Vector2 value);
    }
}

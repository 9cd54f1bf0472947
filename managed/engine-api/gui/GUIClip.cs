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
            INTERNAL_CALL_Push(current, current.type, ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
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

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static void SetMatrix(Event evt, EventType type, Matrix4x4 matrix)
        {
            INTERNAL_CALL_SetMatrix(evt, type, ref matrix);
        }

        public static Vector2 Unclip(Vector2 pos)
        {
            INTERNAL_CALL_Unclip_Vector2_icall(ref pos);
            return pos;
        }

        public static Rect Unclip(Rect rect)
        {
            INTERNAL_CALL_Unclip_Rect_icall(ref rect);
            return rect;
        }

        public static Vector2 Clip(Vector2 absolutePos)
        {
            INTERNAL_CALL_Clip_Vector2_icall(ref absolutePos);
            return absolutePos;
        }

        public static Rect Clip(Rect absoluteRect)
        {
            INTERNAL_CALL_Clip_Rect_icall(ref absoluteRect);
            return absoluteRect;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static void SetGUIClipRect(Rect rect)
        {
            INTERNAL_CALL_SetGUIClipRect(ref rect);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static void SetAbsoluteGUIScroll(Vector2 offset)
        {
            INTERNAL_CALL_SetAbsoluteGUIScroll(ref offset);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static void SetAbsoluteMousePosition(Vector2 position)
        {
            INTERNAL_CALL_SetAbsoluteMousePosition(ref position);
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
        private static extern void INTERNAL_CALL_Push(Event evt, EventType type, ref Rect screenRect, ref Vector2 scrollOffset,
                                                      ref Vector2 renderOffset, bool resetOffset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Pop(Event evt, EventType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetMatrix(Event evt, EventType type, ref Matrix4x4 matrix);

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

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetAbsoluteMousePosition(ref Vector2 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetAbsoluteGUIScroll(ref Vector2 offset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetGUIClipRect(ref Rect rect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Clip_Vector2_icall(ref Vector2 absolutePos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Vector2_icall(ref Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_Clip_Rect_icall(ref Rect absoluteRect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Rect_icall(ref Rect rect);
    }
}

namespace OrrexGuiKit
{
    // The event codes of GuiInput.code. A press is one touch that began over
    // a control; every press ends with exactly one of Release, ReleaseOff,
    // Stopped or Cancelled, unless the control's ResetState forgets it or the
    // control is destroyed first, which end it without an event.
    public static class GuiInputCode
    {
        // A touch began over the control.
        public const int Press = 1;
        // The pressed touch ended away from the control.
        public const int ReleaseOff = 2;
        // The pressed touch ended over the control: the control is used.
        public const int Release = 3;
        // The pressed touch left the control's area; sent once per press,
        // just before the Move that took it off. The press goes on.
        public const int MoveOff = 4;
        // The control stopped taking input while pressed: it was disabled,
        // its object deactivated, or its collider switched off or removed.
        public const int Stopped = 5;
        // The system cancelled the touch, or it vanished from the touches.
        public const int Cancelled = 6;
        // The pressed touch moved, over the control or not.
        public const int Move = 7;
    }
}

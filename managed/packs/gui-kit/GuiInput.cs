using OrrexEngine;

namespace OrrexGuiKit
{
    // One input event of a control. The driver makes a new record for every
    // event, so a handler may keep it; a handler that changes it changes it
    // for the handlers after it.
    public sealed class GuiInput
    {
        // What happened: one of GuiInputCode.
        public int code;
        // The pointer in screen pixels from the bottom left, as the engine's
        // touches give it; z is 0.
        public Vector3 position;
        // The touch's Touch.fingerId; -1 in a record a script made.
        public int touchId = -1;

        public GuiInput()
        {
        }

        public GuiInput(int code, Vector3 position, int touchId)
        {
            this.code = code;
            this.position = position;
            this.touchId = touchId;
        }
    }
}

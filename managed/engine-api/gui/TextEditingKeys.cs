using System.Collections;

namespace OrrexEngine
{
    // The keys of the text editor: one table from key-down events to
    // editing operations, built once for the running platform.
    public partial class TextEditingState
    {
        private static Hashtable s_KeyActions;

        // Runs the operation bound to the key, if any; Caps Lock plays no part
        // in the lookup. True when the key was bound.
        public bool HandleKeyEvent(Event e)
        {
            InitKeyActions();
            EventModifiers kept = e.modifiers;
            e.modifiers &= ~EventModifiers.CapsLock;
            object operation = s_KeyActions[e];
            e.modifiers = kept;
            if (operation == null)
                return false;
            PerformOperation((TextEditOp)operation);
            return true;
        }

        private static void InitKeyActions()
        {
            if (s_KeyActions == null)
                s_KeyActions = KeyActionsFor(Application.platform);
        }

        private static void MapKey(Hashtable actions, string key, TextEditOp operation)
        {
            actions[Event.KeyboardEvent(key)] = operation;
        }

        // Platforms 2, 5 and 7 take the shorter set; a later binding of the
        // same keys replaces an earlier one.
        private static Hashtable KeyActionsFor(int platform)
        {
            Hashtable actions = new Hashtable();
            MapKey(actions, "left", TextEditOp.MoveLeft);
            MapKey(actions, "right", TextEditOp.MoveRight);
            MapKey(actions, "up", TextEditOp.MoveUp);
            MapKey(actions, "down", TextEditOp.MoveDown);
            MapKey(actions, "#left", TextEditOp.SelectLeft);
            MapKey(actions, "#right", TextEditOp.SelectRight);
            MapKey(actions, "#up", TextEditOp.SelectUp);
            MapKey(actions, "#down", TextEditOp.SelectDown);
            MapKey(actions, "delete", TextEditOp.Delete);
            MapKey(actions, "backspace", TextEditOp.Backspace);
            MapKey(actions, "#backspace", TextEditOp.Backspace);

            if (platform == 2 || platform == 5 || platform == 7)
            {
                MapKey(actions, "home", TextEditOp.MoveGraphicalLineStart);
                MapKey(actions, "end", TextEditOp.MoveGraphicalLineEnd);
                MapKey(actions, "^left", TextEditOp.MoveWordLeft);
                MapKey(actions, "^right", TextEditOp.MoveWordRight);
                MapKey(actions, "^up", TextEditOp.MoveParagraphBackward);
                MapKey(actions, "^down", TextEditOp.MoveParagraphForward);
                MapKey(actions, "%left", TextEditOp.MoveToEndOfPreviousWord);
                MapKey(actions, "%right", TextEditOp.MoveToStartOfNextWord);
                MapKey(actions, "%up", TextEditOp.MoveParagraphBackward);
                MapKey(actions, "%down", TextEditOp.MoveParagraphForward);
                MapKey(actions, "#%left", TextEditOp.SelectToEndOfPreviousWord);
                MapKey(actions, "#%right", TextEditOp.SelectToStartOfNextWord);
                MapKey(actions, "#^up", TextEditOp.SelectParagraphBackward);
                MapKey(actions, "#^down", TextEditOp.SelectParagraphForward);
                MapKey(actions, "#home", TextEditOp.SelectGraphicalLineStart);
                MapKey(actions, "#end", TextEditOp.SelectGraphicalLineEnd);
                MapKey(actions, "^delete", TextEditOp.DeleteWordForward);
                MapKey(actions, "^backspace", TextEditOp.DeleteWordBack);
                MapKey(actions, "^a", TextEditOp.SelectAll);
                MapKey(actions, "^x", TextEditOp.Cut);
                MapKey(actions, "^c", TextEditOp.Copy);
                MapKey(actions, "^v", TextEditOp.Paste);
                MapKey(actions, "#delete", TextEditOp.Cut);
                MapKey(actions, "^insert", TextEditOp.Copy);
                MapKey(actions, "#insert", TextEditOp.Paste);
                return actions;
            }

            MapKey(actions, "home", TextEditOp.MoveGraphicalLineStart);
            MapKey(actions, "end", TextEditOp.MoveGraphicalLineEnd);
            MapKey(actions, "&left", TextEditOp.MoveWordLeft);
            MapKey(actions, "&right", TextEditOp.MoveWordRight);
            MapKey(actions, "&up", TextEditOp.MoveParagraphBackward);
            MapKey(actions, "&down", TextEditOp.MoveParagraphForward);
            MapKey(actions, "%left", TextEditOp.MoveGraphicalLineStart);
            MapKey(actions, "%right", TextEditOp.MoveGraphicalLineEnd);
            MapKey(actions, "%up", TextEditOp.MoveTextStart);
            MapKey(actions, "%down", TextEditOp.MoveTextEnd);
            MapKey(actions, "#home", TextEditOp.SelectTextStart);
            MapKey(actions, "#end", TextEditOp.SelectTextEnd);
            MapKey(actions, "#%left", TextEditOp.ExpandSelectGraphicalLineStart);
            MapKey(actions, "#%right", TextEditOp.ExpandSelectGraphicalLineEnd);
            MapKey(actions, "#&up", TextEditOp.SelectParagraphBackward);
            MapKey(actions, "#&down", TextEditOp.SelectParagraphForward);
            MapKey(actions, "#&left", TextEditOp.SelectWordLeft);
            MapKey(actions, "#&right", TextEditOp.SelectWordRight);
            MapKey(actions, "#^up", TextEditOp.SelectParagraphBackward);
            MapKey(actions, "#^down", TextEditOp.SelectParagraphForward);
            MapKey(actions, "#^left", TextEditOp.ExpandSelectGraphicalLineStart);
            MapKey(actions, "#^right", TextEditOp.ExpandSelectGraphicalLineEnd);
            MapKey(actions, "#%up", TextEditOp.SelectTextStart);
            MapKey(actions, "#%down", TextEditOp.SelectTextEnd);
            MapKey(actions, "%a", TextEditOp.SelectAll);
            MapKey(actions, "%x", TextEditOp.Cut);
            MapKey(actions, "%c", TextEditOp.Copy);
            MapKey(actions, "%v", TextEditOp.Paste);
            // The line-editing control chords.
            MapKey(actions, "^d", TextEditOp.Delete);
            MapKey(actions, "^h", TextEditOp.Backspace);
            MapKey(actions, "^b", TextEditOp.MoveLeft);
            MapKey(actions, "^f", TextEditOp.MoveRight);
            MapKey(actions, "^a", TextEditOp.MoveLineStart);
            MapKey(actions, "^e", TextEditOp.MoveLineEnd);
            MapKey(actions, "&delete", TextEditOp.DeleteWordForward);
            MapKey(actions, "&backspace", TextEditOp.DeleteWordBack);
            return actions;
        }
    }
}

using System;
using System.Collections;
using OrrexEngine;

// Reads a bracketed text of the game's own ({"key": "value", "list": [...]})
// into hashtables and array lists. Every leaf is a text; there are no numbers,
// flags or nulls, no escapes inside quotes, and an unbalanced text gives the
// table that is open at its end.
public class BracketTextReader : MonoBehaviour
{
    private const string Quote = "\"";
    private const string ObjectOpen = "{";
    private const string ListOpen = "[";
    private const string ListClose = "]";
    private const string ObjectClose = "}";
    private const string KeySeparator = ":";
    private const string ItemSeparator = ",";

    // The first and last characters stand for the outer object's brackets
    // and are not read. A closer with nothing open throws a FormatException.
    public static Hashtable Parse(string text)
    {
        if (text == null)
            throw new ArgumentNullException("text");
        var state = new State();
        for (int i = 1; i < text.Length - 1; i++)
        {
            char c = text[i];
            if (c == Quote[0])
            {
                if (state.quoted)
                {
                    state.quoted = false;
                    state.quotedValueDone = true;
                }
                else
                {
                    // Unquoted characters before the quote are dropped.
                    state.quoted = true;
                    state.token = "";
                }
            }
            else if (state.quoted)
                state.token += c;
            else if (c == ObjectOpen[0])
                state.OpenTable();
            else if (c == ListOpen[0])
                state.OpenList();
            else if (c == ListClose[0] || c == ObjectClose[0])
            {
                state.Flush();
                state.Close(c, i);
            }
            else if (c == KeySeparator[0])
            {
                state.key = state.token;
                state.token = "";
                state.quotedValueDone = false;
            }
            else if (c == ItemSeparator[0])
                state.Flush();
            else
                state.token += c;
        }
        state.Flush();
        return state.table;
    }

    private sealed class State
    {
        public Hashtable table = new Hashtable();
        public ArrayList list = new ArrayList();
        public readonly ArrayList stack = new ArrayList();
        public string key = "";
        public string token = "";
        public bool quoted;
        public bool quotedValueDone;
        public bool inList;

        public void OpenTable()
        {
            Hashtable opened = new Hashtable();
            if (inList)
            {
                list.Add(opened);
                stack.Add(list);
                inList = false;
            }
            else
            {
                table[key] = opened;
                stack.Add(table);
                key = "";
            }
            table = opened;
        }

        public void OpenList()
        {
            ArrayList opened = new ArrayList();
            if (inList)
            {
                list.Add(opened);
                stack.Add(list);
            }
            else
            {
                stack.Add(table);
                table[key] = opened;
                key = "";
            }
            list = opened;
            inList = true;
        }

        public void Close(char c, int index)
        {
            if (stack.Count == 0)
                throw new FormatException("BracketTextReader.Parse: '" + c + "' at " + index + " closes nothing");
            object top = stack[stack.Count - 1];
            stack.RemoveAt(stack.Count - 1);
            Hashtable outer = top as Hashtable;
            if (outer != null)
            {
                table = outer;
                inList = false;
            }
            else
            {
                list = (ArrayList)top;
                inList = true;
            }
        }

        // An empty quoted value counts; an empty unquoted one does not.
        public void Flush()
        {
            if (quotedValueDone || token.Length > 0)
            {
                if (inList)
                    list.Add(token);
                else
                    table[key] = token;
                key = "";
            }
            quotedValueDone = false;
            token = "";
        }
    }
}

using System.Collections;
using OrrexEngine;

// One element of a markup document: its text under TextKey, its tag name
// under NameKey, each attribute under AttributePrefix + name and each child
// tag name's nodes as a MarkupNodeList. All share one key space.
public class MarkupNode : Hashtable
{
    public const string TextKey = "_text";
    public const string NameKey = "_name";
    public const string AttributePrefix = "@";

    // Path-lookup log texts: a path that goes on past a value.
    const string PastValueText = "MarkupNode: the path ";
    const string PastValueAtText = " ends at a value at ";

    // Path parts are separated by the tag-close character; a part after a
    // list is the element's index. Format, range and cast errors of a bad
    // path are the caller's to see.
    public object GetObject(string path)
    {
        char separator = MarkupReader.TagClose[0];
        string[] parts = path.Split(separator);
        object current = this;
        for (int i = 0; i < parts.Length; ++i)
        {
            object value = ((MarkupNode)current)[parts[i]];
            MarkupNodeList list = value as MarkupNodeList;
            if (list == null)
            {
                if (i != parts.Length - 1)
                    Debug.Log(PastValueText + path + PastValueAtText +
                              string.Join(MarkupReader.TagClose, parts, 0, i + 1));
                return value;
            }
            if (i + 1 == parts.Length)
                return list;
            ++i;
            current = (MarkupNode)list[int.Parse(parts[i], System.Globalization.CultureInfo.InvariantCulture)];
            if (i + 1 == parts.Length)
                return current;
        }
        return current;
    }

    public MarkupNode GetNode(string path)
    {
        return (MarkupNode)GetObject(path);
    }

    public MarkupNodeList GetNodeList(string path)
    {
        return (MarkupNodeList)GetObject(path);
    }

    public string GetValue(string path)
    {
        return GetObject(path) as string;
    }
}

using System.Text;

// The game's reader for its markup sheets: elements, attributes, text,
// comments, processing instructions and character data, turned into a
// tree of MarkupNodes. It does not check that tags balance: the root comes
// back with whatever was built, and a closing tag with nothing open raises
// the parent list's out-of-range error.
public class MarkupReader
{
    public const string TagOpen = "<";
    public const string TagClose = ">";
    public const string Separator = " ";
    public const string Quote = "\"";
    public const string Slash = "/";
    public const string InstructionMark = "?";
    public const string EqualsMark = "=";
    public const string DeclarationMark = "!";
    public const string Dash = "-";
    public const string Bracket = "]";
    public const string CharacterDataOpener = "<![CDATA[";

    // Stands in for a character outside the text.
    const char Outside = 'x';

    readonly char m_TagOpen;
    readonly char m_TagClose;
    readonly char m_Separator;
    readonly char m_Quote;
    readonly char m_Slash;
    readonly char m_InstructionMark;
    readonly char m_Equals;
    readonly char m_DeclarationMark;
    readonly char m_Dash;
    readonly char m_Bracket;

    public MarkupReader()
    {
        m_TagOpen = TagOpen[0];
        m_TagClose = TagClose[0];
        m_Separator = Separator[0];
        m_Quote = Quote[0];
        m_Slash = Slash[0];
        m_InstructionMark = InstructionMark[0];
        m_Equals = EqualsMark[0];
        m_DeclarationMark = DeclarationMark[0];
        m_Dash = Dash[0];
        m_Bracket = Bracket[0];
    }

    public MarkupNode Parse(string text)
    {
        MarkupNode root = new MarkupNode();
        root[MarkupNode.TextKey] = "";
        MarkupNode current = root;
        MarkupNodeList parents = new MarkupNodeList();
        StringBuilder buffer = new StringBuilder();
        string tagName = "", attributeName = "", attributeValue = "";
        bool inInstruction = false, inComment = false, inCharacterData = false, inElement = false;
        bool collectingName = false, collectingAttributeName = false, collectingAttributeValue = false, quoted = false;

        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            char c = text[i];
            char next = i + 1 < length ? text[i + 1] : Outside;
            char afterNext = i + 2 < length ? text[i + 2] : Outside;
            char previous = i > 0 ? text[i - 1] : Outside;

            if (inInstruction)
            {
                if (c == m_InstructionMark && next == m_TagClose)
                {
                    inInstruction = false;
                    ++i;
                }
                continue;
            }
            if (!quoted && c == m_TagOpen && next == m_InstructionMark)
            {
                inInstruction = true;
                continue;
            }
            if (inComment)
            {
                if (previous == m_Dash && c == m_Dash && next == m_TagClose)
                {
                    inComment = false;
                    ++i;
                }
                continue;
            }
            if (!quoted && c == m_TagOpen && next == m_DeclarationMark)
            {
                if (length > i + 9 && string.CompareOrdinal(text, i, CharacterDataOpener, 0, 9) == 0)
                {
                    inCharacterData = true;
                    i += 8;
                }
                else
                {
                    inComment = true;
                }
                continue;
            }
            if (inCharacterData)
            {
                if (c == m_Bracket && next == m_Bracket && afterNext == m_TagClose)
                {
                    inCharacterData = false;
                    i += 2;
                }
                else
                {
                    buffer.Append(c);
                }
                continue;
            }
            if (inElement)
            {
                if (collectingName)
                {
                    if (c == m_Separator)
                    {
                        collectingName = false;
                    }
                    else if (c == m_TagClose)
                    {
                        collectingName = false;
                        inElement = false;
                    }
                    if (collectingName || tagName.Length == 0)
                    {
                        tagName += c;
                    }
                    else if (tagName[0] == m_Slash)
                    {
                        // A closing tag; its name is not checked against the open element.
                        MergeText(current, buffer);
                        tagName = "";
                        current = Pop(parents);
                    }
                    else
                    {
                        MergeText(current, buffer);
                        MarkupNode child = new MarkupNode();
                        child[MarkupNode.TextKey] = "";
                        child[MarkupNode.NameKey] = tagName;
                        MarkupNodeList siblings = (MarkupNodeList)current[tagName];
                        if (siblings == null)
                        {
                            siblings = new MarkupNodeList();
                            current[tagName] = siblings;
                        }
                        siblings.Add(child);
                        parents.Add(current);
                        current = child;
                        tagName = "";
                    }
                }
                else if (!quoted && c == m_Slash && next == m_TagClose)
                {
                    inElement = collectingAttributeName = collectingAttributeValue = false;
                    if (attributeName.Length > 0)
                    {
                        if (attributeValue.Length == 0)
                            current[MarkupNode.AttributePrefix + attributeName] = true;
                        else
                            current[MarkupNode.AttributePrefix + attributeName] = attributeValue;
                    }
                    ++i;
                    current = Pop(parents);
                    attributeName = attributeValue = "";
                }
                else if (!quoted && c == m_TagClose)
                {
                    inElement = collectingAttributeName = collectingAttributeValue = false;
                    if (attributeName.Length > 0)
                        current[MarkupNode.AttributePrefix + attributeName] = attributeValue;
                    attributeName = attributeValue = "";
                }
                else if (collectingAttributeName)
                {
                    if (c == m_Separator || c == m_Equals)
                    {
                        collectingAttributeName = false;
                        collectingAttributeValue = true;
                    }
                    else
                    {
                        attributeName += c;
                    }
                }
                else if (collectingAttributeValue)
                {
                    if (c == m_Quote)
                    {
                        if (!quoted)
                        {
                            quoted = true;
                        }
                        else
                        {
                            current[MarkupNode.AttributePrefix + attributeName] = attributeValue;
                            attributeName = attributeValue = "";
                            quoted = collectingAttributeValue = false;
                        }
                    }
                    else if (quoted)
                    {
                        attributeValue += c;
                    }
                    else if (c == m_Separator)
                    {
                        current[MarkupNode.AttributePrefix + attributeName] = attributeValue;
                        attributeName = attributeValue = "";
                        collectingAttributeValue = false;
                    }
                }
                else if (c != m_Separator)
                {
                    attributeName = c.ToString();
                    attributeValue = "";
                    quoted = false;
                    collectingAttributeName = true;
                }
                continue;
            }
            if (c == m_TagOpen)
            {
                inElement = true;
                collectingName = true;
            }
            else
            {
                buffer.Append(c);
            }
        }
        return root;
    }

    static void MergeText(MarkupNode node, StringBuilder buffer)
    {
        if (buffer.Length == 0)
            return;
        node[MarkupNode.TextKey] = (string)node[MarkupNode.TextKey] + buffer.ToString();
        buffer.Length = 0;
    }

    // The top of the parent stack, popped; an empty stack raises the
    // list's out-of-range error.
    static MarkupNode Pop(MarkupNodeList parents)
    {
        MarkupNode top = (MarkupNode)parents[parents.Count - 1];
        parents.RemoveAt(parents.Count - 1);
        return top;
    }
}

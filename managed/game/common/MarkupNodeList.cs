using System.Collections;

// The nodes of one tag name under a parent, in document order.
public class MarkupNodeList : ArrayList
{
}

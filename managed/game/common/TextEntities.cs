// The sheets' character entities. The ampersand goes last, so an escaped
// entity ("&amp;lt;") decodes once, to its own text.
public static class TextEntities
{
    const string Apostrophe = "&apos;";
    const string QuoteEntity = "&quot;";
    const string GreaterThan = "&gt;";
    const string LessThan = "&lt;";
    const string Ampersand = "&amp;";

    public static string Decode(string text)
    {
        if (string.IsNullOrEmpty(text))
            return text;
        return text.Replace(Apostrophe, "'")
                   .Replace(QuoteEntity, MarkupReader.Quote)
                   .Replace(GreaterThan, MarkupReader.TagClose)
                   .Replace(LessThan, MarkupReader.TagOpen)
                   .Replace(Ampersand, "&");
    }
}

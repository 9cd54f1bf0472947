namespace OrrexEngine
{
    // A text of the data: text and bytes come from the manifest.
    public partial class TextAsset : Object
    {
        public TextAsset()
        {
        }

        public override string ToString()
        {
            return text;
        }
    }
}

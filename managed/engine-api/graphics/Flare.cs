namespace OrrexEngine
{
    // The look of a lens flare, made in the content; scripts only pass it on.
    public class Flare : Object
    {
        public Flare()
        {
        }
    }
}

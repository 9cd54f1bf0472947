namespace OrrexEngine
{
    // How colours are stored and blended.
    public enum ColorSpace
    {
        Gamma = 0,
        Linear = 1,
    }
}

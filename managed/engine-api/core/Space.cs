namespace OrrexEngine
{
    // The frame of reference of Transform's moves and turns.
    public enum Space
    {
        World = 0,
        Self = 1,
    }
}

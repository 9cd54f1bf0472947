namespace OrrexEngine
{
    // Handed to the engine unchanged; a message without a receiver is
    // dropped silently either way.
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1,
    }
}

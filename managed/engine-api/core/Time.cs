namespace OrrexEngine
{
    // The engine's game clock, as the time manager keeps it for the frame.
    public sealed partial class Time
    {
    }
}

namespace OrrexEngine
{
    // The device's compass; Input.compass is the one a script reads.
    public sealed partial class Compass
    {
    }
}

namespace OrrexEngine
{
    // The priority class of a background loading thread.
    public enum ThreadPriority
    {
        Low = 0,
        BelowNormal = 1,
        Normal = 2,
        High = 4,
    }

    // The format of downloaded sound; Unknown takes it from the URL's extension.
    public enum AudioType
    {
        Unknown = 0,
        IT = 10,
        MOD = 12,
        MPEG = 13,
        S3M = 17,
        WAV = 20,
        XM = 21,
    }
}

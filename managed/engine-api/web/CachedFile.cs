namespace OrrexEngine
{
    // A file of the download cache as the engine names it: the engine looks
    // the class up by name when the runtime starts; scripts never make one,
    // they read the caches through Caching.index.
    public sealed class CachedFile
    {
        private CachedFile()
        {
        }
    }
}

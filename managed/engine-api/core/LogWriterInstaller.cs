namespace OrrexEngine
{
    // Installs the engine's log writer as the managed console's standard
    // output. Start-up does not call it; a host that wants console text in
    // the engine log does.
    internal class LogWriterInstaller
    {
        public static void Init()
        {
            OrrexLogWriter.Init();
        }
    }
}

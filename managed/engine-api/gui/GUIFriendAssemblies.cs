using System.Runtime.CompilerServices;

// The GUI tests and benchmark measure and place layout elements directly.
[assembly: InternalsVisibleTo("OrrexEngineGUITests")]

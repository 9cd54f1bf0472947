using System.Runtime.CompilerServices;

// The tests replace the file seam (SaveFileSystem) to fail a write halfway.
[assembly: InternalsVisibleTo("SaveDataTests")]
// The kill test of the game stops a progress save at each of its steps.
[assembly: InternalsVisibleTo("SaveKillPoints")]

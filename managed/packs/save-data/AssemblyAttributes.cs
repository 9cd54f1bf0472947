using System.Runtime.CompilerServices;

// The tests replace the file seam (SaveFileSystem) to fail a write halfway.
[assembly: InternalsVisibleTo("SaveDataTests")]

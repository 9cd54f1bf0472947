using System.Runtime.CompilerServices;

namespace OrrexEngine
{
    // A font asset: the glyphs of GUI texts, text meshes and GUI styles. Its
    // material and names come from the manifest; only dynamic fonts take
    // names.
    public sealed partial class Font : Object
    {
        public Font()
        {
        }

        // Whether the font has a glyph for c at its own size and style.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);
    }
}

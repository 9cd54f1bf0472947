namespace OrrexSaveData
{
    // The serializer's table of type keys: 0 to 26 name single types, 0x51
    // to 0x56 collection kinds. Only the game's types (string, int32, bool,
    // Vector3, Texture2D, the bool array and the int32 list) are encoded;
    // the rest are known so that a stored value of another type is named in
    // its type mismatch.
    internal static class TypeKeys
    {
        internal const byte String = 1;
        internal const byte Int32 = 2;
        internal const byte Bool = 9;
        internal const byte Vector3 = 11;
        internal const byte Texture2D = 17;

        internal const byte Array = 0x51;
        internal const byte List = 0x52;
        internal const byte LastCollection = 0x64;

        // The absence of a type: a single value's collection kind and element key.
        internal const byte None = 0x7C;

        // Header bytes and the record's markers.
        internal const byte RecordMarker = 0x7E;
        internal const byte EndMarker = 0x7B;
        internal const byte Enciphered = 0x7F;

        // The properties a texture value holds when written: the picture,
        // filter mode, aniso level, wrap mode, mip-map bias.
        internal const byte TextureProperties = 5;

        // Keys 0 to 26; null where the table has an entry of no name here.
        private static readonly string[] s_SingleNames =
        {
            "byte", "string", "int32", null, null, null, "float", null, "double", "bool", "Vector2", "Vector3",
            "Vector4", "Color", "Quaternion", "Mesh", "Transform", "Texture2D", null, "char", null,
            "SphereCollider", "BoxCollider", "CapsuleCollider", "MeshCollider", "AudioClip", "Color32",
        };

        // Keys 0x51 to 0x56.
        private static readonly string[] s_CollectionNames = { "array", "list", "dictionary", null, null, null };

        internal static string SingleName(byte key)
        {
            string name = key < s_SingleNames.Length ? s_SingleNames[key] : null;
            return name ?? "type key " + key;
        }

        internal static string CollectionName(byte kind)
        {
            int index = kind - Array;
            string name = index >= 0 && index < s_CollectionNames.Length ? s_CollectionNames[index] : null;
            return name ?? "collection kind 0x" + kind.ToString("X2");
        }
    }
}

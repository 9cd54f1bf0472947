using System.Collections.Generic;
using OrrexEngine;
using Object = OrrexEngine.Object;

namespace OrrexSaveData
{
    // A record's payload into a value of the requested type. The type
    // header is read byte by byte: 0x7B is skipped, 0x51 to 0x64 set the
    // collection kind (a list's kind is followed by its element key), a
    // byte above 0x64 is an error and the first byte below 0x51 is the type
    // key. Reads stay inside the record.
    internal static class RecordDecoder
    {
        private static readonly byte[] s_PngSignature = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };

        internal static object Read(SaveIdentifier id, SaveFileIndex index, int recordIndex, StoredType requested)
        {
            SaveFileIndex.Record record = index.records[recordIndex];
            ByteReader reader = new ByteReader(index.bytes, record.payload, record.end);
            try
            {
                StoredType stored = ReadHeader(id, ref reader);
                if (!stored.Matches(requested))
                    throw new SaveDataException(id.file, id.tag,
                                                "type mismatch: the record holds " + stored + ", requested " + requested);
                return ReadValue(ref reader, requested);
            }
            catch (SaveFormatException corrupt)
            {
                throw new SaveDataException(id.file, id.tag, "corrupt record: " + corrupt.Message);
            }
        }

        // Whether the payload [payload, end) holds a value of one of the
        // game's types that ends before the byte ahead of the end marker:
        // the record's length is longer than its value, as when a damaged
        // length swallows the records after it. A value that cannot be read
        // whole, or of another type, is left for the load to judge.
        internal static bool IsOverlong(byte[] bytes, int payload, int end)
        {
            ByteReader reader = new ByteReader(bytes, payload, end);
            try
            {
                byte kind = TypeKeys.None;
                byte header;
                while (true)
                {
                    header = reader.ReadByte("type header");
                    if (header == TypeKeys.Enciphered || header > TypeKeys.LastCollection)
                        return false;
                    if (header == TypeKeys.EndMarker)
                        continue;
                    if (header < TypeKeys.Array)
                        break;
                    kind = header;
                    if (kind == TypeKeys.List)
                        reader.ReadByte("list's element key");
                }
                if (!SkipValue(ref reader, kind, header))
                    return false;
                return reader.remaining > 1;
            }
            catch (SaveFormatException)
            {
                return false;
            }
        }

        // Past one value; false for a type whose size is not known here. A
        // texture's record may hold more properties than its count says.
        private static bool SkipValue(ref ByteReader reader, byte kind, byte typeKey)
        {
            if (kind == TypeKeys.Array && typeKey == TypeKeys.Bool)
            {
                reader.ReadBytes(reader.ReadCount("array's element count", 1), "array elements");
                return true;
            }
            if (kind == TypeKeys.List && typeKey == TypeKeys.Int32)
            {
                reader.ReadBytes(reader.ReadCount("list's element count", 4) * 4, "list elements");
                return true;
            }
            if (kind != TypeKeys.None)
                return false;
            switch (typeKey)
            {
                case TypeKeys.Bool:
                    reader.ReadByte("bool");
                    return true;
                case TypeKeys.Int32:
                    reader.ReadInt32("int32");
                    return true;
                case TypeKeys.String:
                    reader.ReadString("string");
                    return true;
                case TypeKeys.Vector3:
                    reader.ReadBytes(12, "Vector3");
                    return true;
                default:
                    return false;
            }
        }

        private static StoredType ReadHeader(SaveIdentifier id, ref ByteReader reader)
        {
            byte kind = TypeKeys.None;
            byte elementKey = TypeKeys.None;
            while (true)
            {
                byte header = reader.ReadByte("type header");
                if (header == TypeKeys.Enciphered)
                    throw new SaveDataException(id.file, id.tag, "enciphered record, cannot be read");
                if (header == TypeKeys.EndMarker)
                    continue;
                if (header > TypeKeys.LastCollection)
                    throw new SaveFormatException("the header byte 0x" + header.ToString("X2") + " is no type");
                // A list's value repeats its element key: that is this byte.
                if (header < TypeKeys.Array)
                    return new StoredType(kind, elementKey, header);
                kind = header;
                if (kind == TypeKeys.List)
                    elementKey = reader.ReadByte("list's element key");
            }
        }

        private static object ReadValue(ref ByteReader reader, StoredType type)
        {
            if (type.kind == TypeKeys.Array)
            {
                bool[] array = new bool[reader.ReadCount("array's element count", 1)];
                for (int i = 0; i < array.Length; ++i)
                    array[i] = reader.ReadByte("array element") != 0;
                return array;
            }
            if (type.kind == TypeKeys.List)
            {
                List<int> list = new List<int>(reader.ReadCount("list's element count", 4));
                for (int i = list.Capacity; i > 0; --i)
                    list.Add(reader.ReadInt32("list element"));
                return list;
            }
            switch (type.typeKey)
            {
                case TypeKeys.Bool:
                    return reader.ReadByte("bool") != 0;
                case TypeKeys.Int32:
                    return reader.ReadInt32("int32");
                case TypeKeys.String:
                    return reader.ReadString("string");
                case TypeKeys.Vector3:
                {
                    float x = reader.ReadFloat("Vector3");
                    float y = reader.ReadFloat("Vector3");
                    return new Vector3(x, y, reader.ReadFloat("Vector3"));
                }
                case TypeKeys.Texture2D:
                    return ReadTexture(ref reader);
                default:
                    throw new SaveFormatException("no value of " + type + " is read");
            }
        }

        // A byte count of properties, then as many of: the picture (int32
        // length and PNG bytes), filter mode, aniso level, wrap mode,
        // mip-map bias. What a short record leaves out keeps the new
        // texture's own setting. Everything is read before the texture is
        // made, so a corrupt record makes none.
        private static Texture2D ReadTexture(ref ByteReader reader)
        {
            int properties = reader.ReadByte("texture's property count");
            byte[] png = null;
            if (properties >= 1)
            {
                png = reader.ReadBytes(reader.ReadCount("texture's PNG length", 1), "texture's PNG bytes");
                if (!IsPng(png))
                    throw new SaveFormatException("the texture's picture is not a PNG image");
            }
            int filterMode = properties >= 2 ? reader.ReadInt32("texture's filter mode") : 0;
            int anisoLevel = properties >= 3 ? reader.ReadInt32("texture's aniso level") : 0;
            int wrapMode = properties >= 4 ? reader.ReadInt32("texture's wrap mode") : 0;
            float mipMapBias = properties >= 5 ? reader.ReadFloat("texture's mip-map bias") : 0f;

            Texture2D texture = new Texture2D(1, 1);
            // LoadImage applies the picture to the device itself.
            if (png != null && !texture.LoadImage(png))
            {
                Object.DestroyImmediate(texture);
                throw new SaveFormatException("the texture's PNG image cannot be decoded");
            }
            if (properties >= 2)
                texture.filterMode = filterMode;
            if (properties >= 3)
                texture.anisoLevel = anisoLevel;
            if (properties >= 4)
                texture.wrapMode = wrapMode;
            if (properties >= 5)
                texture.mipMapBias = mipMapBias;
            return texture;
        }

        private static bool IsPng(byte[] bytes)
        {
            if (bytes.Length < s_PngSignature.Length)
                return false;
            for (int i = 0; i < s_PngSignature.Length; ++i)
            {
                if (bytes[i] != s_PngSignature[i])
                    return false;
            }
            return true;
        }
    }
}

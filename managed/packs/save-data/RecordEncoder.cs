using System.Collections.Generic;
using OrrexEngine;

namespace OrrexSaveData
{
    // Values into records: 0x7E, the tag, the int32 payload length, then
    // the payload (type header, value, 0x7B).
    internal static class RecordEncoder
    {
        internal static ByteWriter Record(string tag, ByteWriter payload)
        {
            ByteWriter record = new ByteWriter(payload.length + tag.Length + 8);
            record.WriteByte(TypeKeys.RecordMarker);
            record.WriteString(tag);
            record.WriteInt32(payload.length);
            record.WriteBytes(payload.buffer, 0, payload.length);
            return record;
        }

        // The payload of any value Save takes: a boxed bool, int, string or
        // Vector3, a Texture2D, a bool array or an int32 list. A null (or
        // destroyed) value, or one of a type with no key, raises.
        internal static ByteWriter Payload(SaveIdentifier id, object value)
        {
            if (value == null)
                throw NullValue(id);
            bool[] array = value as bool[];
            if (array != null)
                return BoolArray(array);
            List<int> list = value as List<int>;
            if (list != null)
                return IntList(list);
            if (value is Texture2D)
                return EncodeTexture(id, (Texture2D)value);
            ByteWriter payload;
            if (!TrySingle(value, out payload))
                throw new SaveDataException(id.file, id.tag, StoredType.NoKey(value.GetType()));
            return payload;
        }

        internal static SaveDataException NullValue(SaveIdentifier id)
        {
            return new SaveDataException(id.file, id.tag, "null value");
        }

        private static ByteWriter EncodeTexture(SaveIdentifier id, Texture2D texture)
        {
            // A destroyed texture compares equal to null.
            if (texture == null)
                throw NullValue(id);
            byte[] png;
            try
            {
                png = texture.EncodeToPNG();
            }
            catch (OrrexException refused)
            {
                throw new SaveDataException(id.file, id.tag, "the texture cannot be encoded as PNG: " + refused.Message,
                                            refused);
            }
            if (png == null)
                throw new SaveDataException(id.file, id.tag, "the texture cannot be encoded as PNG");
            return Texture(texture, png);
        }

        // The payload of a single value of one of the game's types; false
        // for a value of a type with no key.
        internal static bool TrySingle(object value, out ByteWriter payload)
        {
            payload = new ByteWriter(16);
            if (value is bool)
            {
                payload.WriteByte(TypeKeys.Bool);
                payload.WriteByte((bool)value ? (byte)1 : (byte)0);
            }
            else if (value is int)
            {
                payload.WriteByte(TypeKeys.Int32);
                payload.WriteInt32((int)value);
            }
            else if (value is string)
            {
                payload.WriteByte(TypeKeys.String);
                payload.WriteString((string)value);
            }
            else if (value is Vector3)
            {
                Vector3 vector = (Vector3)value;
                payload.WriteByte(TypeKeys.Vector3);
                payload.WriteFloat(vector.x);
                payload.WriteFloat(vector.y);
                payload.WriteFloat(vector.z);
            }
            else
            {
                payload = null;
                return false;
            }
            payload.WriteByte(TypeKeys.EndMarker);
            return true;
        }

        // A texture with its picture as PNG bytes (from EncodeToPNG).
        internal static ByteWriter Texture(Texture2D texture, byte[] png)
        {
            ByteWriter payload = new ByteWriter(png.Length + 32);
            payload.WriteByte(TypeKeys.Texture2D);
            payload.WriteByte(TypeKeys.TextureProperties);
            payload.WriteInt32(png.Length);
            payload.WriteBytes(png, 0, png.Length);
            payload.WriteInt32(texture.filterMode);
            payload.WriteInt32(texture.anisoLevel);
            payload.WriteInt32(texture.wrapMode);
            payload.WriteFloat(texture.mipMapBias);
            payload.WriteByte(TypeKeys.EndMarker);
            return payload;
        }

        internal static ByteWriter BoolArray(bool[] array)
        {
            ByteWriter payload = new ByteWriter(array.Length + 8);
            payload.WriteByte(TypeKeys.Array);
            payload.WriteByte(TypeKeys.Bool);
            payload.WriteInt32(array.Length);
            foreach (bool element in array)
                payload.WriteByte(element ? (byte)1 : (byte)0);
            payload.WriteByte(TypeKeys.EndMarker);
            return payload;
        }

        // The element key comes twice: once in the header, once before the count.
        internal static ByteWriter IntList(List<int> list)
        {
            ByteWriter payload = new ByteWriter(list.Count * 4 + 8);
            payload.WriteByte(TypeKeys.List);
            payload.WriteByte(TypeKeys.Int32);
            payload.WriteByte(TypeKeys.Int32);
            payload.WriteInt32(list.Count);
            foreach (int element in list)
                payload.WriteInt32(element);
            payload.WriteByte(TypeKeys.EndMarker);
            return payload;
        }
    }
}

using System;
using System.Collections.Generic;
using System.IO;
using System.Security;
using OrrexEngine;

namespace OrrexSaveData
{
    // The game's saved values by identifier (SaveIdentifier): without a tag
    // an identifier addresses a whole file, with a tag one record of it.
    // Files live under Application.persistentDataPath, a sequence of
    // records each holding one value: bool, int32, string, Vector3,
    // Texture2D, a bool array or an int32 list.
    //
    // Every failure raises SaveDataException naming the file, the tag and
    // the reason; nothing else is raised, whatever the file holds. A save
    // builds the whole new file (the other records unchanged, then the new
    // one) and replaces the old one in one step, so a failed save leaves
    // the old file as it was. A record that runs past the end of the file
    // (a truncated save) and everything after it are unreadable: Exists
    // answers false for their tags and Load raises "corrupt record"; a save
    // into such a file keeps the readable records and drops the rest, with
    // a warning. Main thread only: a value is readable right after its save.
    public static class SaveData
    {
        // Without tag: the file exists. With tag: the file exists and holds a
        // readable record of that tag.
        public static bool Exists(string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            if (!id.hasTag)
                return SaveFileSystem.current.FileExists(id.file);
            SaveFileIndex index = ReadIndex(id, false);
            return index != null && index.Find(id.tag) >= 0;
        }

        // A boxed bool, int, string or Vector3, or a Texture2D (stored as PNG
        // with its filter mode, aniso level, wrap mode and mip-map bias). A
        // null (or destroyed) value raises before anything is written.
        public static void Save(object value, string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            if (value == null)
                throw NullValue(id);
            bool[] array = value as bool[];
            if (array != null)
            {
                Write(id, RecordEncoder.BoolArray(array));
                return;
            }
            List<int> list = value as List<int>;
            if (list != null)
            {
                Write(id, RecordEncoder.IntList(list));
                return;
            }
            if (value is Texture2D)
            {
                Write(id, EncodeTexture(id, (Texture2D)value));
                return;
            }
            ByteWriter payload;
            if (!RecordEncoder.TrySingle(value, out payload))
                throw new SaveDataException(id.file, id.tag, StoredType.NoKey(value.GetType()));
            Write(id, payload);
        }

        public static void Save(bool[] array, string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            if (array == null)
                throw NullValue(id);
            Write(id, RecordEncoder.BoolArray(array));
        }

        public static void Save(List<int> list, string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            if (list == null)
                throw NullValue(id);
            Write(id, RecordEncoder.IntList(list));
        }

        // T: bool, int, string, Vector3 or Texture2D (a new texture each load).
        public static T Load<T>(string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            StoredType requested;
            if (!StoredType.ForSingle(typeof(T), out requested))
                throw new SaveDataException(id.file, id.tag, StoredType.NoKey(typeof(T)));
            return (T)Read(id, requested);
        }

        // T: bool.
        public static T[] LoadArray<T>(string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            if (typeof(T) != typeof(bool))
                throw new SaveDataException(id.file, id.tag, StoredType.NoKey(typeof(T[])));
            return (T[])Read(id, StoredType.BoolArray);
        }

        // T: int.
        public static List<T> LoadList<T>(string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            if (typeof(T) != typeof(int))
                throw new SaveDataException(id.file, id.tag, StoredType.NoKey(typeof(List<T>)));
            return (List<T>)Read(id, StoredType.IntList);
        }

        // Without tag: deletes the file. With tag: rewrites the file without
        // that tag's records; a file that holds none stays untouched.
        public static void Delete(string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            if (!id.hasTag)
            {
                try
                {
                    if (SaveFileSystem.current.FileExists(id.file))
                        SaveFileSystem.current.DeleteFile(id.file);
                }
                catch (Exception fault)
                {
                    if (!IsFileFault(fault))
                        throw;
                    throw new SaveDataException(id.file, id.tag, "delete failed: " + fault.Message, fault);
                }
                return;
            }
            SaveFileIndex index = ReadIndex(id, false);
            if (index == null || index.Find(id.tag) < 0)
                return;
            Replace(id, index, index.Rewrite(id.tag, null));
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
            return RecordEncoder.Texture(texture, png);
        }

        private static object Read(SaveIdentifier id, StoredType requested)
        {
            SaveFileIndex index = ReadIndex(id, true);
            int found = index.Find(id.recordTag);
            if (found >= 0)
                return RecordDecoder.Read(id, index, found, requested);
            if (index.fault != null)
                throw new SaveDataException(id.file, id.tag, "corrupt record: " + index.fault);
            throw new SaveDataException(id.file, id.tag, "missing record");
        }

        // The new record after the file's other records (with a tag), or
        // alone (without).
        private static void Write(SaveIdentifier id, ByteWriter payload)
        {
            ByteWriter record = RecordEncoder.Record(id.recordTag, payload);
            SaveFileIndex index = id.hasTag ? ReadIndex(id, false) : null;
            if (index == null)
                Replace(id, null, record);
            else
                Replace(id, index, index.Rewrite(id.tag, record));
        }

        private static void Replace(SaveIdentifier id, SaveFileIndex old, ByteWriter file)
        {
            try
            {
                SaveFileSystem.current.WriteCrashSafe(id.file, file.buffer, file.length);
            }
            catch (Exception fault)
            {
                if (!IsFileFault(fault))
                    throw;
                throw new SaveDataException(id.file, id.tag, "write failed: " + fault.Message, fault);
            }
            if (old != null && old.fault != null)
                Debug.LogWarning("Save data \"" + id.file + "\": dropped " + (old.bytes.Length - old.readableEnd) +
                                 " unreadable bytes at its end (" + old.fault + ")");
        }

        // The file's records; null for a missing file unless required.
        private static SaveFileIndex ReadIndex(SaveIdentifier id, bool required)
        {
            SaveFileSystem files = SaveFileSystem.current;
            byte[] bytes;
            try
            {
                if (!files.FileExists(id.file))
                {
                    if (required)
                        throw new SaveDataException(id.file, id.tag, "missing file");
                    return null;
                }
                bytes = files.ReadFile(id.file);
            }
            catch (Exception fault)
            {
                if (!IsFileFault(fault))
                    throw;
                throw new SaveDataException(id.file, id.tag, "read failed: " + fault.Message, fault);
            }
            return new SaveFileIndex(bytes);
        }

        private static SaveDataException NullValue(SaveIdentifier id)
        {
            return new SaveDataException(id.file, id.tag, "null value");
        }

        // What the file system raises for a file it cannot read or write.
        private static bool IsFileFault(Exception fault)
        {
            return fault is IOException || fault is UnauthorizedAccessException || fault is ArgumentException ||
                   fault is NotSupportedException || fault is SecurityException;
        }
    }
}

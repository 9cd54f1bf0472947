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
    // ones) and replaces the old one in one crash-safe step, so a kill or a
    // failed save leaves the old file as it was; a SaveBatch puts many
    // values into that one step. Damaged bytes (a changed length or tag, a
    // truncated save) cost the records they touch: the records after them
    // still read (SaveFileIndex), Exists answers false for the damaged ones
    // and Load raises "corrupt record"; a save into such a file keeps the
    // readable records and drops the rest, with a warning. Main thread
    // only: a value is readable right after its save.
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
            SaveBatch batch = new SaveBatch();
            batch.Add(value, identifier);
            Save(batch);
        }

        public static void Save(bool[] array, string identifier)
        {
            SaveBatch batch = new SaveBatch();
            batch.Add(array, identifier);
            Save(batch);
        }

        public static void Save(List<int> list, string identifier)
        {
            SaveBatch batch = new SaveBatch();
            batch.Add(list, identifier);
            Save(batch);
        }

        // Every value of the batch, each file it addresses written once, in
        // the order the batch first names them. A failure raises for the
        // file that failed; files written before it keep their new bytes.
        public static void Save(SaveBatch batch)
        {
            if (batch == null)
                throw new SaveDataException("", null, "no batch");
            List<string> files = new List<string>();
            foreach (SaveBatch.Entry entry in batch.entries)
            {
                if (!files.Contains(entry.id.file))
                    files.Add(entry.id.file);
            }
            foreach (string file in files)
                WriteRecords(file, batch.entries);
        }

        // Removes, from the folder of the identifier's file, the temporaries
        // of every file there that writes cut short left behind: those of
        // processes that have ended. A missing folder has none.
        public static void RemoveLeftovers(string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            try
            {
                SaveFileSystem.current.RemoveAbandonedTemporaries(Path.GetDirectoryName(id.file), "");
            }
            catch (Exception fault)
            {
                if (!IsFileFault(fault))
                    throw;
                throw new SaveDataException(id.file, id.tag, "removing left-over temporaries failed: " + fault.Message,
                                            fault);
            }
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
            Replace(id, index, index.Rewrite(id.tag));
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

        // The batch's records of one file over its readable old records, as
        // saves one by one leave them: a record with a tag replaces the old
        // records of that tag and goes after the rest; one without a tag
        // replaces the whole file.
        private static void WriteRecords(string file, List<SaveBatch.Entry> entries)
        {
            SaveIdentifier target = null;
            SaveFileIndex old = null;
            List<Segment> records = new List<Segment>();
            foreach (SaveBatch.Entry entry in entries)
            {
                if (entry.id.file != file)
                    continue;
                if (target == null && entry.id.hasTag)
                {
                    old = ReadIndex(entry.id, false);
                    if (old != null)
                    {
                        foreach (SaveFileIndex.Record record in old.records)
                            records.Add(new Segment(record.tag, old.bytes, record.start, record.end - record.start));
                    }
                }
                target = entry.id;
                if (!entry.id.hasTag)
                {
                    records.Clear();
                    old = null;
                }
                records.RemoveAll(record => record.tag == entry.id.recordTag);
                records.Add(new Segment(entry.id.recordTag, entry.record.buffer, 0, entry.record.length));
            }
            int length = 0;
            foreach (Segment record in records)
                length += record.count;
            ByteWriter bytes = new ByteWriter(length);
            foreach (Segment record in records)
                bytes.WriteBytes(record.bytes, record.start, record.count);
            Replace(target, old, bytes);
        }

        private struct Segment
        {
            internal readonly string tag;
            internal readonly byte[] bytes;
            internal readonly int start;
            internal readonly int count;

            internal Segment(string tag, byte[] bytes, int start, int count)
            {
                this.tag = tag;
                this.bytes = bytes;
                this.start = start;
                this.count = count;
            }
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
                Debug.LogWarning("Save data \"" + id.file + "\": dropped " + old.unreadableBytes +
                                 " unreadable bytes (" + old.fault + ")");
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

        // What the file system raises for a file it cannot read or write.
        private static bool IsFileFault(Exception fault)
        {
            return fault is IOException || fault is UnauthorizedAccessException || fault is ArgumentException ||
                   fault is NotSupportedException || fault is SecurityException;
        }
    }
}

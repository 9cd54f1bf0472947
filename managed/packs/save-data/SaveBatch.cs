using System.Collections.Generic;
using OrrexEngine;

namespace OrrexSaveData
{
    // Values gathered for one SaveData.Save(batch): every file they address
    // is written once, so a kill or a failed write leaves each such file
    // all old or all new. The file ends up byte for byte as the same saves
    // made one by one would leave it. Values are encoded as they are added:
    // a null value or one of a type with no key raises here, before anything
    // is written.
    public sealed class SaveBatch
    {
        internal struct Entry
        {
            internal SaveIdentifier id;
            internal ByteWriter record;
        }

        internal readonly List<Entry> entries = new List<Entry>();

        // The values Save(value, identifier) takes.
        public void Add(object value, string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            Add(id, RecordEncoder.Payload(id, value));
        }

        public void Add(bool[] array, string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            if (array == null)
                throw RecordEncoder.NullValue(id);
            Add(id, RecordEncoder.BoolArray(array));
        }

        public void Add(List<int> list, string identifier)
        {
            SaveIdentifier id = SaveIdentifier.Resolve(identifier);
            if (list == null)
                throw RecordEncoder.NullValue(id);
            Add(id, RecordEncoder.IntList(list));
        }

        public int count
        {
            get { return entries.Count; }
        }

        private void Add(SaveIdentifier id, ByteWriter payload)
        {
            Entry entry = new Entry();
            entry.id = id;
            entry.record = RecordEncoder.Record(id.recordTag, payload);
            entries.Add(entry);
        }
    }
}

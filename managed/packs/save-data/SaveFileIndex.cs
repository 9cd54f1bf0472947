using System.Collections.Generic;

namespace OrrexSaveData
{
    // The records of a file's bytes, read from the start: each a 0x7E
    // marker, its tag and an int32 length of the payload that follows. The
    // scan stops at the first record that does not fit (a truncated save,
    // or bytes that are not a record): that record and everything after it
    // are unreadable, and fault says why.
    internal sealed class SaveFileIndex
    {
        internal struct Record
        {
            internal string tag;
            internal int start;
            internal int payload;
            internal int end;
        }

        internal readonly byte[] bytes;
        internal readonly List<Record> records = new List<Record>();
        // Where the readable records end, and why the rest cannot be read
        // (null when the whole file was read).
        internal readonly int readableEnd;
        internal readonly string fault;

        internal SaveFileIndex(byte[] bytes)
        {
            this.bytes = bytes;
            int position = 0;
            try
            {
                while (position < bytes.Length)
                {
                    ByteReader reader = new ByteReader(bytes, position, bytes.Length);
                    if (reader.ReadByte("record marker") != TypeKeys.RecordMarker)
                        throw new SaveFormatException("byte " + position + " is not a record marker");
                    Record record = new Record();
                    record.start = position;
                    record.tag = reader.ReadString("record's tag");
                    int length = reader.ReadInt32("record's length");
                    if (length < 0 || length > reader.remaining)
                        throw new SaveFormatException("the record \"" + record.tag + "\" at byte " + position +
                                                      " runs past the end of the file");
                    record.payload = reader.position;
                    record.end = record.payload + length;
                    records.Add(record);
                    position = record.end;
                }
            }
            catch (SaveFormatException unreadable)
            {
                fault = unreadable.Message;
            }
            readableEnd = position;
        }

        // The first record of that tag, or -1.
        internal int Find(string tag)
        {
            for (int i = 0; i < records.Count; ++i)
            {
                if (records[i].tag == tag)
                    return i;
            }
            return -1;
        }

        // The file's new bytes: every readable record whose tag is not
        // dropTag, unchanged and in order, then the new record (if any).
        internal ByteWriter Rewrite(string dropTag, ByteWriter newRecord)
        {
            ByteWriter file = new ByteWriter(readableEnd + (newRecord != null ? newRecord.length : 0));
            foreach (Record record in records)
            {
                if (record.tag != dropTag)
                    file.WriteBytes(bytes, record.start, record.end - record.start);
            }
            if (newRecord != null)
                file.WriteBytes(newRecord.buffer, 0, newRecord.length);
            return file;
        }
    }
}

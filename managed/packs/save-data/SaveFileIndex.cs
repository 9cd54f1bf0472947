using System.Collections.Generic;

namespace OrrexSaveData
{
    // The records of a file's bytes, read from the start: each a 0x7E
    // marker, its tag and an int32 length of the payload that follows. A
    // record is taken when the next byte is another record's marker (or the
    // file ends) and its value, of a type the game stores, does not end
    // before its end marker. Bytes that are no such record (a damaged length or tag, a
    // truncated save) are skipped up to the next place where a record
    // starts whose payload also ends with the end marker 0x7B, so damage
    // costs the records it touches and no more; fault says what was skipped.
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
        // The bytes skipped as unreadable, and why the first of them could
        // not be read (null when the whole file was read).
        internal readonly int unreadableBytes;
        internal readonly string fault;

        internal SaveFileIndex(byte[] bytes)
        {
            this.bytes = bytes;
            int position = 0;
            while (position < bytes.Length)
            {
                Record record;
                string why = TryRecordAt(position, false, out record);
                if (why == null)
                {
                    records.Add(record);
                    position = record.end;
                    continue;
                }
                int next = position + 1;
                while (next < bytes.Length &&
                       (bytes[next] != TypeKeys.RecordMarker || TryRecordAt(next, true, out record) != null))
                    ++next;
                if (fault == null)
                    fault = why;
                unreadableBytes += next - position;
                position = next;
            }
        }

        // Null when a whole record starts at position, else why not. A
        // record looked for past damage must also end with the end marker.
        private string TryRecordAt(int position, bool afterDamage, out Record record)
        {
            record = new Record();
            try
            {
                ByteReader reader = new ByteReader(bytes, position, bytes.Length);
                if (reader.ReadByte("record marker") != TypeKeys.RecordMarker)
                    return "byte " + position + " is not a record marker";
                record.start = position;
                record.tag = reader.ReadString("record's tag");
                int length = reader.ReadInt32("record's length");
                if (length < 0 || length > reader.remaining)
                    return "the record \"" + record.tag + "\" at byte " + position + " runs past the end of the file";
                record.payload = reader.position;
                record.end = record.payload + length;
                if (afterDamage && (length == 0 || bytes[record.end - 1] != TypeKeys.EndMarker))
                    return "the record \"" + record.tag + "\" at byte " + position + " lacks its end marker";
                if (record.end < bytes.Length && bytes[record.end] != TypeKeys.RecordMarker)
                    return "the record \"" + record.tag + "\" at byte " + position + " is not followed by a record";
                if (RecordDecoder.IsOverlong(bytes, record.payload, record.end))
                    return "the record \"" + record.tag + "\" at byte " + position + " is longer than its value";
                return null;
            }
            catch (SaveFormatException unreadable)
            {
                return unreadable.Message;
            }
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
        // dropTag, unchanged and in order.
        internal ByteWriter Rewrite(string dropTag)
        {
            ByteWriter file = new ByteWriter(bytes.Length);
            foreach (Record record in records)
            {
                if (record.tag != dropTag)
                    file.WriteBytes(bytes, record.start, record.end - record.start);
            }
            return file;
        }
    }
}

using System.Text;

namespace OrrexSaveData
{
    // Reads the encodings of ByteWriter from bytes [position, end) of a
    // buffer. Every count is checked against the bytes that remain: a read
    // past end raises SaveFormatException and nothing beyond it is touched.
    internal struct ByteReader
    {
        private readonly byte[] m_Bytes;
        private readonly int m_End;
        private int m_Position;

        internal ByteReader(byte[] bytes, int position, int end)
        {
            m_Bytes = bytes;
            m_Position = position;
            m_End = end;
        }

        internal int position
        {
            get { return m_Position; }
        }

        internal int remaining
        {
            get { return m_End - m_Position; }
        }

        internal byte ReadByte(string what)
        {
            Need(1, what);
            return m_Bytes[m_Position++];
        }

        internal int ReadInt32(string what)
        {
            Need(4, what);
            int value = m_Bytes[m_Position] | m_Bytes[m_Position + 1] << 8 | m_Bytes[m_Position + 2] << 16 |
                        m_Bytes[m_Position + 3] << 24;
            m_Position += 4;
            return value;
        }

        internal float ReadFloat(string what)
        {
            FloatBits bits = new FloatBits();
            bits.bits = ReadInt32(what);
            return bits.value;
        }

        // A count that must be at least 0 and leave room for count items of
        // itemSize bytes each.
        internal int ReadCount(string what, int itemSize)
        {
            int count = ReadInt32(what);
            if (count < 0)
                throw new SaveFormatException("the " + what + " is negative (" + count + ")");
            if ((long)count * itemSize > remaining)
                throw new SaveFormatException("the " + what + " (" + count + ") runs past the end of its data");
            return count;
        }

        internal string ReadString(string what)
        {
            long value = 0;
            for (int shift = 0; ; shift += 7)
            {
                if (shift > 28)
                    throw new SaveFormatException("the byte count of the " + what + " is longer than five bytes");
                if (remaining < 1)
                    throw new SaveFormatException("the byte count of the " + what + " runs past the end of its data");
                byte group = m_Bytes[m_Position++];
                value |= (long)(group & 0x7F) << shift;
                if ((group & 0x80) == 0)
                    break;
            }
            if (value > int.MaxValue)
                throw new SaveFormatException("the byte count of the " + what + " is too large");
            int count = (int)value;
            Need(count, what);
            string text = Encoding.UTF8.GetString(m_Bytes, m_Position, count);
            m_Position += count;
            return text;
        }

        internal byte[] ReadBytes(int count, string what)
        {
            Need(count, what);
            byte[] bytes = new byte[count];
            System.Buffer.BlockCopy(m_Bytes, m_Position, bytes, 0, count);
            m_Position += count;
            return bytes;
        }

        private void Need(int count, string what)
        {
            if (count > remaining)
                throw new SaveFormatException("the " + what + " runs past the end of its data");
        }
    }
}

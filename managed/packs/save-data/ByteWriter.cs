using System;
using System.Text;

namespace OrrexSaveData
{
    // A growing byte buffer in the file's encodings: little-endian int32,
    // IEEE-754 float, and strings as a 7-bit variable-length byte count
    // (lowest group first, 0x80 on every byte but the last) and UTF-8.
    internal sealed class ByteWriter
    {
        private byte[] m_Bytes;
        private int m_Length;

        internal ByteWriter(int capacity)
        {
            m_Bytes = new byte[Math.Max(capacity, 16)];
        }

        internal int length
        {
            get { return m_Length; }
        }

        internal byte[] buffer
        {
            get { return m_Bytes; }
        }

        internal void WriteByte(byte value)
        {
            Reserve(1);
            m_Bytes[m_Length++] = value;
        }

        internal void WriteInt32(int value)
        {
            Reserve(4);
            m_Bytes[m_Length] = (byte)value;
            m_Bytes[m_Length + 1] = (byte)(value >> 8);
            m_Bytes[m_Length + 2] = (byte)(value >> 16);
            m_Bytes[m_Length + 3] = (byte)(value >> 24);
            m_Length += 4;
        }

        internal void WriteFloat(float value)
        {
            FloatBits bits = new FloatBits();
            bits.value = value;
            WriteInt32(bits.bits);
        }

        internal void WriteString(string value)
        {
            int count = Encoding.UTF8.GetByteCount(value);
            for (uint rest = (uint)count; ; rest >>= 7)
            {
                if (rest < 0x80)
                {
                    WriteByte((byte)rest);
                    break;
                }
                WriteByte((byte)(rest | 0x80));
            }
            Reserve(count);
            m_Length += Encoding.UTF8.GetBytes(value, 0, value.Length, m_Bytes, m_Length);
        }

        internal void WriteBytes(byte[] bytes, int offset, int count)
        {
            Reserve(count);
            Buffer.BlockCopy(bytes, offset, m_Bytes, m_Length, count);
            m_Length += count;
        }

        private void Reserve(int count)
        {
            if (m_Length + count <= m_Bytes.Length)
                return;
            int capacity = Math.Max(m_Bytes.Length * 2, m_Length + count);
            Array.Resize(ref m_Bytes, capacity);
        }
    }
}

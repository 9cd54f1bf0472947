using System;
using System.IO;

namespace OrrexTesting
{
    // A write-only stream over another one, for tests that step in between
    // a writer and its file (a full disk, a kill between writes): a subclass
    // says how Write reaches Inner; the rest passes through or is refused.
    public abstract class WriteThroughStream : Stream
    {
        protected WriteThroughStream(Stream inner)
        {
            Inner = inner;
        }

        public Stream Inner { get; private set; }

        protected override void Dispose(bool disposing)
        {
            if (disposing)
                Inner.Dispose();
            base.Dispose(disposing);
        }

        public override void Flush() { Inner.Flush(); }
        public override bool CanRead { get { return false; } }
        public override bool CanSeek { get { return false; } }
        public override bool CanWrite { get { return true; } }
        public override long Length { get { return Inner.Length; } }
        public override long Position { get { return Inner.Position; } set { throw new NotSupportedException(); } }
        public override int Read(byte[] buffer, int offset, int count) { throw new NotSupportedException(); }
        public override long Seek(long offset, SeekOrigin origin) { throw new NotSupportedException(); }
        public override void SetLength(long value) { throw new NotSupportedException(); }
    }
}

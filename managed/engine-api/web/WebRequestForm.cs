using System.Collections;
using System.IO;
using System.Text;

namespace OrrexEngine
{
    // The body of a posted request: named text fields and files, sent
    // URL-encoded, or as multipart form data once a file is added.
    public sealed class WebRequestForm
    {
        private ArrayList fieldData;
        private ArrayList fieldNames;
        private ArrayList fileNames;
        private ArrayList contentTypes;
        private byte[] boundary;
        private bool hasFiles;

        private static readonly byte[] PngSignature = { 137, 80, 78, 71, 13, 10, 26, 10 };

        public WebRequestForm()
        {
            fieldData = new ArrayList();
            fieldNames = new ArrayList();
            fileNames = new ArrayList();
            contentTypes = new ArrayList();
            boundary = NewBoundary();
        }

        // 40 characters of 0-9, A-Z and a-z.
        private static byte[] NewBoundary()
        {
            byte[] result = new byte[40];
            for (int i = 0; i < result.Length; ++i)
            {
                int c = Random.Range(48, 110);
                if (c > 57)
                    c += 7;
                if (c > 90)
                    c += 6;
                result[i] = (byte)c;
            }
            return result;
        }

        public void AddTextField(string fieldName, string value)
        {
            AddTextField(fieldName, value, Encoding.UTF8);
        }

        public void AddTextField(string fieldName, string value, Encoding e)
        {
            fieldNames.Add(fieldName);
            fileNames.Add(null);
            fieldData.Add(e.GetBytes(value));
            contentTypes.Add("text/plain; charset=\"" + e.WebName + "\"");
        }

        public void AddTextField(string fieldName, int i)
        {
            AddTextField(fieldName, i.ToString());
        }

        public void AddBinaryField(string fieldName, byte[] contents)
        {
            AddBinaryField(fieldName, contents, null, null);
        }

        public void AddBinaryField(string fieldName, byte[] contents, string fileName)
        {
            AddBinaryField(fieldName, contents, fileName, null);
        }

        public void AddBinaryField(string fieldName, byte[] contents, string fileName, string mimeType)
        {
            hasFiles = true;
            bool isPng = contents.Length > 8;
            for (int i = 0; isPng && i < PngSignature.Length; ++i)
                isPng = contents[i] == PngSignature[i];
            if (fileName == null)
                fileName = fieldName + (isPng ? ".png" : ".dat");
            if (mimeType == null)
                mimeType = isPng ? "image/png" : "application/octet-stream";
            fieldNames.Add(fieldName);
            fileNames.Add(fileName);
            fieldData.Add(contents);
            contentTypes.Add(WithoutControlBytes(mimeType));
        }

        // A part's header stays one line whatever type a caller passes.
        private static string WithoutControlBytes(string text)
        {
            StringBuilder kept = new StringBuilder(text.Length);
            foreach (char c in text)
            {
                if (c >= 32 && c != 127)
                    kept.Append(c);
            }
            return kept.ToString();
        }

        public Hashtable requestHeaders
        {
            get
            {
                Hashtable headers = new Hashtable();
                if (hasFiles)
                    headers["Content-Type"] = "multipart/form-data; boundary=\"" + Encoding.UTF8.GetString(boundary) + "\"";
                else
                    headers["Content-Type"] = "application/x-www-form-urlencoded";
                return headers;
            }
        }

        public byte[] body
        {
            get
            {
                if (!hasFiles)
                    return UrlEncodedBody();
                // A part that holds the boundary would end the body early:
                // draw another until none does.
                while (AnyPartHolds(boundary))
                    boundary = NewBoundary();
                return MultipartBody();
            }
        }

        private byte[] UrlEncodedBody()
        {
            byte[] separator = Encoding.ASCII.GetBytes("&");
            byte[] equals = Encoding.ASCII.GetBytes("=");
            using (MemoryStream stream = new MemoryStream(1024))
            {
                for (int i = 0; i < fieldData.Count; ++i)
                {
                    byte[] name = WebTextCodec.UrlEncode(Encoding.UTF8.GetBytes((string)fieldNames[i]));
                    byte[] value = WebTextCodec.UrlEncode((byte[])fieldData[i]);
                    if (i > 0)
                        stream.Write(separator, 0, separator.Length);
                    stream.Write(name, 0, name.Length);
                    stream.Write(equals, 0, equals.Length);
                    stream.Write(value, 0, value.Length);
                }
                return stream.ToArray();
            }
        }

        private byte[] MultipartBody()
        {
            byte[] dashes = Encoding.ASCII.GetBytes("--");
            byte[] lineBreak = Encoding.ASCII.GetBytes("\r\n");
            byte[] contentType = Encoding.ASCII.GetBytes("Content-Type: ");
            byte[] disposition = Encoding.ASCII.GetBytes("Content-disposition: form-data; name=\"");
            byte[] quote = Encoding.ASCII.GetBytes("\"");
            byte[] fileNameParameter = Encoding.ASCII.GetBytes("; filename=\"");
            using (MemoryStream stream = new MemoryStream(1024))
            {
                for (int i = 0; i < fieldData.Count; ++i)
                {
                    Write(stream, lineBreak, dashes, boundary, lineBreak);
                    Write(stream, contentType, Encoding.UTF8.GetBytes((string)contentTypes[i]), lineBreak);
                    Write(stream, disposition, Encoding.UTF8.GetBytes(HeaderName((string)fieldNames[i])), quote);
                    string fileName = (string)fileNames[i];
                    if (fileName != null)
                        Write(stream, fileNameParameter, Encoding.UTF8.GetBytes(HeaderName(fileName)), quote);
                    Write(stream, lineBreak, lineBreak, (byte[])fieldData[i]);
                }
                Write(stream, lineBreak, dashes, boundary, dashes, lineBreak);
                return stream.ToArray();
            }
        }

        private static void Write(MemoryStream stream, params byte[][] pieces)
        {
            foreach (byte[] piece in pieces)
                stream.Write(piece, 0, piece.Length);
        }

        // A name as it may stand between quotes in a header: raw when plain
        // 7-bit text, else an encoded word.
        private static string HeaderName(string name)
        {
            if (WebTextCodec.IsSevenBitClean(Encoding.UTF8.GetBytes(name)) && name.IndexOf("=?") < 0 &&
                name.IndexOf('"') < 0 && name.IndexOf('\\') < 0)
                return name;
            return "=?" + Encoding.UTF8.HeaderName + "?Q?" + WebTextCodec.QEncode(name, Encoding.UTF8) + "?=";
        }

        private bool AnyPartHolds(byte[] pattern)
        {
            foreach (byte[] data in fieldData)
            {
                if (IndexOf(data, pattern) >= 0)
                    return true;
            }
            return false;
        }

        private static int IndexOf(byte[] data, byte[] pattern)
        {
            for (int start = 0; start + pattern.Length <= data.Length; ++start)
            {
                int matched = 0;
                while (matched < pattern.Length && data[start + matched] == pattern[matched])
                    ++matched;
                if (matched == pattern.Length)
                    return start;
            }
            return -1;
        }
    }
}

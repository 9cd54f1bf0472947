using System.IO;
using System.Runtime.CompilerServices;
using System.Text;
using OrrexEngine;

// What a script does with downloads each frame and once per post:
// PollRequests reads isDone and progress of every live request (the
// baseline makes the same number of empty internal calls), and FormBodies
// makes a form's body (the baseline copies the same field bytes into a
// MemoryStream). WebBindingsBench.cpp times them.
namespace OrrexBench
{
    public static class WebLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void EmptyCall();

        private static WWW[] s_Requests;
        private static WebRequestForm s_Form;
        private static byte[][] s_Fields;

        public static void StartRequests(string url, int count)
        {
            s_Requests = new WWW[count];
            for (int i = 0; i < count; i++)
                s_Requests[i] = new WWW(url + "/" + i);
        }

        // The requests still running.
        public static int PollRequests(int frames)
        {
            int running = 0;
            float progress = 0f;
            for (int frame = 0; frame < frames; frame++)
            {
                for (int i = 0; i < s_Requests.Length; i++)
                {
                    if (!s_Requests[i].isDone)
                        running++;
                    progress += s_Requests[i].progress;
                }
            }
            return running + (int)progress;
        }

        public static int PollEmpty(int frames)
        {
            for (int frame = 0; frame < frames; frame++)
            {
                for (int i = 0; i < s_Requests.Length; i++)
                {
                    EmptyCall();
                    EmptyCall();
                }
            }
            return frames;
        }

        // fields text fields of size bytes of letters each.
        public static void MakeForm(int fields, int size)
        {
            s_Form = new WebRequestForm();
            s_Fields = new byte[fields][];
            StringBuilder value = new StringBuilder(size);
            for (int i = 0; i < size; i++)
                value.Append((char)('a' + i % 26));
            for (int i = 0; i < fields; i++)
            {
                s_Form.AddTextField("field" + i, value.ToString());
                s_Fields[i] = Encoding.UTF8.GetBytes(value.ToString());
            }
        }

        public static int FormBodies(int count)
        {
            int length = 0;
            for (int i = 0; i < count; i++)
                length += s_Form.body.Length;
            return length;
        }

        public static int CopiedFields(int count)
        {
            int length = 0;
            for (int i = 0; i < count; i++)
            {
                using (MemoryStream stream = new MemoryStream(1024))
                {
                    foreach (byte[] field in s_Fields)
                        stream.Write(field, 0, field.Length);
                    length += stream.ToArray().Length;
                }
            }
            return length;
        }
    }
}

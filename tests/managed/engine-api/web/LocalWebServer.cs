using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineWebTests
{
    // What a request brought to the server.
    public sealed class SeenRequest
    {
        public string Method;
        public string Path;
        public Dictionary<string, string> Headers = new Dictionary<string, string>(StringComparer.OrdinalIgnoreCase);
        public byte[] Body = new byte[0];
    }

    // An HTTP/1.1 server on 127.0.0.1 at a port the system chooses, one
    // connection at a time on its own thread, each answered and closed:
    //   /hello        "Hello from the web"
    //   /echo         the request's body
    //   /missing      404
    //   /held         its answer once Release is called
    //   /served/NAME  the file NAME of the check bundle's Served folder
    //   /garbage      bytes that are no HTTP answer
    //   /truncated    an answer that announces more bytes than it sends
    //   anything else 200 with the path as its text
    public sealed class LocalWebServer : IDisposable
    {
        private readonly TcpListener m_Listener;
        private readonly Thread m_Thread;
        private readonly ManualResetEvent m_Gate = new ManualResetEvent(false);
        private readonly List<SeenRequest> m_Requests = new List<SeenRequest>();
        private volatile bool m_Stopping;

        public LocalWebServer()
        {
            m_Listener = new TcpListener(IPAddress.Loopback, 0);
            m_Listener.Start();
            Port = ((IPEndPoint)m_Listener.LocalEndpoint).Port;
            m_Thread = new Thread(Serve);
            m_Thread.IsBackground = true;
            m_Thread.Start();
        }

        public int Port { get; private set; }

        public string Url(string path)
        {
            return "http://127.0.0.1:" + Port + path;
        }

        // The check bundle's Served folder, which the test's environment names.
        public static string ServedFolder
        {
            get { return Environment.GetEnvironmentVariable("ORREX_WEB_SERVED") ?? "Served"; }
        }

        // Lets /held answer.
        public void Release()
        {
            m_Gate.Set();
        }

        public SeenRequest Last(string path)
        {
            lock (m_Requests)
            {
                for (int i = m_Requests.Count - 1; i >= 0; --i)
                {
                    if (m_Requests[i].Path == path)
                        return m_Requests[i];
                }
            }
            return null;
        }

        // A port nothing listens on: one the system gave and took back.
        public static int ClosedPort()
        {
            TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            listener.Start();
            int port = ((IPEndPoint)listener.LocalEndpoint).Port;
            listener.Stop();
            return port;
        }

        public void Dispose()
        {
            m_Stopping = true;
            m_Gate.Set();
            m_Listener.Stop();
            m_Thread.Join(2000);
        }

        private void Serve()
        {
            while (!m_Stopping)
            {
                TcpClient client;
                try
                {
                    client = m_Listener.AcceptTcpClient();
                }
                catch (Exception)
                {
                    return;
                }
                Thread connection = new Thread(() => Answer(client));
                connection.IsBackground = true;
                connection.Start();
            }
        }

        private void Answer(TcpClient client)
        {
            try
            {
                using (client)
                using (NetworkStream stream = client.GetStream())
                {
                    SeenRequest request = Read(stream);
                    if (request == null)
                        return;
                    lock (m_Requests)
                        m_Requests.Add(request);
                    byte[] answer = AnswerTo(request);
                    stream.Write(answer, 0, answer.Length);
                    stream.Flush();
                }
            }
            catch (Exception)
            {
                // A client that went away mid-answer.
            }
        }

        private byte[] AnswerTo(SeenRequest request)
        {
            string path = request.Path;
            if (path == "/hello")
                return Http(200, "OK", Encoding.UTF8.GetBytes("Hello from the web"));
            if (path == "/echo")
                return Http(200, "OK", request.Body);
            if (path == "/missing")
                return Http(404, "Not Found", Encoding.UTF8.GetBytes("nothing here"));
            if (path == "/held")
            {
                m_Gate.WaitOne();
                return Http(200, "OK", Encoding.UTF8.GetBytes("held answer"));
            }
            if (path.StartsWith("/served/"))
            {
                string file = Path.Combine(ServedFolder, path.Substring("/served/".Length));
                return File.Exists(file) ? Http(200, "OK", File.ReadAllBytes(file)) : Http(404, "Not Found", new byte[0]);
            }
            if (path == "/garbage")
                return Encoding.ASCII.GetBytes("\u0001\u0002 this is no answer at all\r\n\r\n");
            if (path == "/truncated")
                return Encoding.ASCII.GetBytes("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\nshort");
            return Http(200, "OK", Encoding.UTF8.GetBytes(path));
        }

        private static byte[] Http(int status, string reason, byte[] body)
        {
            byte[] head = Encoding.ASCII.GetBytes("HTTP/1.1 " + status + " " + reason + "\r\nContent-Length: " + body.Length +
                                                  "\r\nConnection: close\r\n\r\n");
            byte[] answer = new byte[head.Length + body.Length];
            Buffer.BlockCopy(head, 0, answer, 0, head.Length);
            Buffer.BlockCopy(body, 0, answer, head.Length, body.Length);
            return answer;
        }

        private static SeenRequest Read(NetworkStream stream)
        {
            MemoryStream head = new MemoryStream();
            // The last four bytes read, until they are the blank line.
            uint last = 0;
            while (last != 0x0d0a0d0a)
            {
                int b = stream.ReadByte();
                if (b < 0)
                    return null;
                head.WriteByte((byte)b);
                last = (last << 8) | (uint)b;
            }
            string[] lines = Encoding.ASCII.GetString(head.ToArray()).Split(new[] { "\r\n" }, StringSplitOptions.None);
            string[] requestLine = lines[0].Split(' ');
            SeenRequest request = new SeenRequest();
            request.Method = requestLine[0];
            request.Path = requestLine.Length > 1 ? requestLine[1] : "";
            for (int i = 1; i < lines.Length; ++i)
            {
                int colon = lines[i].IndexOf(':');
                if (colon > 0)
                    request.Headers[lines[i].Substring(0, colon)] = lines[i].Substring(colon + 1).Trim();
            }
            string length;
            if (request.Headers.TryGetValue("Content-Length", out length))
            {
                byte[] body = new byte[int.Parse(length)];
                int read = 0;
                while (read < body.Length)
                {
                    int got = stream.Read(body, read, body.Length - read);
                    if (got <= 0)
                        break;
                    read += got;
                }
                request.Body = body;
            }
            return request;
        }
    }

    public static class Downloads
    {
        // Plays frames until the download has ended; fails after 20 s.
        public static void WaitFor(WWW www)
        {
            Stopwatch clock = Stopwatch.StartNew();
            while (!www.isDone)
            {
                if (clock.Elapsed.TotalSeconds > 20)
                    throw new AssertionException("the download of " + www.url + " did not end");
                NativeFixtures.PlayFrames(1);
            }
        }
    }
}

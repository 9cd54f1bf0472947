using System;
using System.Diagnostics;
using System.Net;
using System.Net.Sockets;
using System.Reflection;
using System.Threading;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineNetworkTests
{
    // What the network tests share: view IDs of given fields, log checks, a
    // port held on 127.0.0.1, frames played until a condition holds (the
    // network runs on the wall clock), helper processes and a clean stop.
    public static class NetworkScene
    {
        // Generous: the machine may be loaded.
        public const int DeadlineMS = 30000;

        public static NetworkViewID ViewID(uint levelPrefix, uint id, uint kind)
        {
            object boxed = new NetworkViewID();
            const BindingFlags fields = BindingFlags.NonPublic | BindingFlags.Instance;
            typeof(NetworkViewID).GetField("levelPrefix", fields).SetValue(boxed, levelPrefix);
            typeof(NetworkViewID).GetField("id", fields).SetValue(boxed, id);
            typeof(NetworkViewID).GetField("kind", fields).SetValue(boxed, kind);
            return (NetworkViewID)boxed;
        }

        public static NetworkPlayer Player(int index)
        {
            object boxed = new NetworkPlayer();
            typeof(NetworkPlayer).GetField("index", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, index);
            return (NetworkPlayer)boxed;
        }

        public static int Count(string[] entries, string text)
        {
            int count = 0;
            foreach (string entry in entries)
                if (entry.IndexOf(text, StringComparison.Ordinal) >= 0)
                    count++;
            return count;
        }

        public static void Logged(string[] entries, string text, string what)
        {
            Assert.IsTrue(Count(entries, text) > 0, what + ": \"" + text + "\" logged in\n" + String.Join("\n", entries));
        }

        // A UDP socket bound to a port of 127.0.0.1 the system chose: nothing
        // else can take the port while it is held, and what is sent to it is
        // only read by the test.
        public static UdpClient HoldPort(out int port)
        {
            UdpClient holder = new UdpClient(new IPEndPoint(IPAddress.Loopback, 0));
            port = ((IPEndPoint)holder.Client.LocalEndPoint).Port;
            return holder;
        }

        // Frames until the condition holds; false after the deadline.
        public static bool PlayUntil(Func<bool> condition)
        {
            DateTime end = DateTime.UtcNow.AddMilliseconds(DeadlineMS);
            while (!condition())
            {
                if (DateTime.UtcNow > end)
                    return false;
                NativeFixtures.PlayFrames(1);
                Thread.Sleep(5);
            }
            return true;
        }

        // A server on a port the system chooses; its port.
        public static int StartServer(int connections)
        {
            Assert.AreEqual(NetworkConnectionError.NoError, Network.InitializeServer(connections, 0, false), "the server starts");
            int port = Network.player.port;
            Assert.IsTrue(port > 0, "it listens on a port (" + port + ")");
            return port;
        }

        public static void Stop()
        {
            Network.Disconnect(0);
            Network.logLevel = NetworkLogLevel.Off;
            NativeFixtures.PlayFrames(1);
        }

        // A helper executable named by an environment variable of the test.
        public static Process Start(string variable, string arguments, params string[] environment)
        {
            string path = Environment.GetEnvironmentVariable(variable);
            Assert.IsTrue(!String.IsNullOrEmpty(path), variable + " names the helper");
            ProcessStartInfo start = new ProcessStartInfo(path, arguments);
            start.UseShellExecute = false;
            start.RedirectStandardOutput = true;
            start.RedirectStandardError = true;
            start.RedirectStandardInput = true;
            for (int i = 0; i + 1 < environment.Length; i += 2)
                start.EnvironmentVariables[environment[i]] = environment[i + 1];
            return Process.Start(start);
        }

        public static void End(Process process)
        {
            if (!process.WaitForExit(DeadlineMS))
                process.Kill();
            process.Dispose();
        }

        public static GameObject WithView(string name, out NetworkView view)
        {
            GameObject gameObject = new GameObject(name);
            view = (NetworkView)gameObject.AddComponent(typeof(NetworkView));
            return gameObject;
        }
    }
}

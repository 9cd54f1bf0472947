using OrrexEngine;

namespace ScriptFixtures
{
    // Stands in for the engine's managed AudioClip: the two methods a
    // script-made clip's kit callbacks call. The reader writes `level` on
    // every sample and records what it is handed.
    public class ScriptClipRole : Object
    {
        public static int reads;
        public static int lastLength;
        // Counted on the main thread only, so the test reads it without a race
        // against the stream thread's reads.
        public static int mainThreadReads;
        public static int positions;
        public static int lastPosition;
        public static bool throwOnRead;
        public static float level;
        static int mainThread;

        public static void Reset()
        {
            reads = lastLength = mainThreadReads = positions = 0;
            lastPosition = -1;
            throwOnRead = false;
            level = 0.25f;
            mainThread = System.Threading.Thread.CurrentThread.ManagedThreadId;
        }

        void InvokePCMReaderCallback_Internal(float[] data)
        {
            reads++;
            lastLength = data.Length;
            if (System.Threading.Thread.CurrentThread.ManagedThreadId == mainThread)
                mainThreadReads++;
            if (throwOnRead)
                throw new System.InvalidOperationException("reader broke");
            for (int i = 0; i < data.Length; i++)
                data[i] = level;
        }

        void InvokePCMSetPositionCallback_Internal(int position)
        {
            positions++;
            lastPosition = position;
        }
    }
}

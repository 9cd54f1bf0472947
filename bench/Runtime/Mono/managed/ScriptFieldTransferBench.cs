using System;
using System.Collections.Generic;
using OrrexEngine;

// The scripts whose stored fields the script-field benchmark writes and reads.
namespace OrrexScriptFieldBench
{
    public class FloatArrayScript : MonoBehaviour
    {
        public float[] values = new float[65536];
    }

    [Serializable]
    public class Entry
    {
        public int a = 1;
        public float b = 2;
        public string c = "entry";
        public bool d = true;
    }

    public class NestedListScript : MonoBehaviour
    {
        public List<Entry> entries = Make(1000);

        static List<Entry> Make(int count)
        {
            List<Entry> entries = new List<Entry>(count);
            for (int i = 0; i < count; ++i)
                entries.Add(new Entry());
            return entries;
        }
    }
}

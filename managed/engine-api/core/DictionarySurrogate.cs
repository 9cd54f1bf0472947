using System.Collections.Generic;
using System.Runtime.Serialization;

namespace OrrexEngine
{
    // A generic dictionary through its own serialized form: its comparer and
    // its key-value pairs.
    internal class DictionarySurrogate<TKey, TValue> : ISerializationSurrogate
    {
        private const string ComparerKey = "Comparer";
        private const string PairsKey = "KeyValuePairs";

        public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
        {
            ((Dictionary<TKey, TValue>)obj).GetObjectData(info, context);
        }

        public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
        {
            IEqualityComparer<TKey> comparer = (IEqualityComparer<TKey>)info.GetValue(ComparerKey, typeof(IEqualityComparer<TKey>));
            Dictionary<TKey, TValue> dictionary = new Dictionary<TKey, TValue>(comparer);
            if (info.MemberCount > 3)
            {
                KeyValuePair<TKey, TValue>[] pairs =
                    (KeyValuePair<TKey, TValue>[])info.GetValue(PairsKey, typeof(KeyValuePair<TKey, TValue>[]));
                if (pairs != null)
                    foreach (KeyValuePair<TKey, TValue> pair in pairs)
                        dictionary.Add(pair.Key, pair.Value);
            }
            return dictionary;
        }
    }
}

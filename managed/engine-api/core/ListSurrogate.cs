using System;
using System.Collections;
using System.Runtime.Serialization;

namespace OrrexEngine
{
    // A generic list as its count and an array of its items.
    internal class ListSurrogate : ISerializationSurrogate
    {
        public static readonly ISerializationSurrogate Default;

        private const string SizeKey = "_size";
        private const string ItemsKey = "_items";
        private const string VersionKey = "_version";

        static ListSurrogate()
        {
            Default = new ListSurrogate();
        }

        public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
        {
            IList list = (IList)obj;
            info.AddValue(SizeKey, list.Count);
            info.AddValue(ItemsKey, ArrayFromList(list));
            info.AddValue(VersionKey, 0);
        }

        public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
        {
            IList list = (IList)Activator.CreateInstance(obj.GetType());
            int count = info.GetInt32(SizeKey);
            if (count == 0)
                return list;
            IEnumerator items = ((IEnumerable)info.GetValue(ItemsKey, typeof(IEnumerable))).GetEnumerator();
            for (int i = 0; i < count && items.MoveNext(); i++)
                list.Add(items.Current);
            return list;
        }

        private static Array ArrayFromList(IList list)
        {
            Array items = Array.CreateInstance(list.GetType().GetGenericArguments()[0], list.Count);
            list.CopyTo(items, 0);
            return items;
        }
    }
}

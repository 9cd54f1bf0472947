using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

// Scripts' user info through a local notification's internal calls: each
// case writes a managed dictionary into a notification and the test reads
// what the notification holds; reading back describes every value with its
// managed type.
namespace OrrexNotificationTests
{
    public static class UserInfo
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern IntPtr NewNotification();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(IntPtr cell);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetUserInfo(IntPtr cell, IDictionary userInfo);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Hashtable GetUserInfo(IntPtr cell);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Hashtable RemoteUserInfo(IntPtr record);

        static IDictionary Case(string name)
        {
            switch (name)
            {
                case "every type":
                    var all = new Hashtable();
                    all["s"] = "x";
                    all["i"] = 3;
                    all["l"] = 5000000000L;
                    all["f"] = 1.5f;
                    all["d"] = 2.25;
                    all["b"] = true;
                    all["date"] = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc);
                    all["list"] = new ArrayList { 1, "a", null };
                    all["nested"] = new Hashtable { { "k", false } };
                    all["bytes"] = new byte[] { 1, 2, 3 };
                    all["generic"] = new Dictionary<string, object> { { "g", 7 } };
                    all["ints"] = new List<int> { 4, 5 };
                    all["empty"] = new ArrayList();
                    all["nothing"] = null;
                    return all;
                case "three bytes":
                    return new Hashtable { { "v", new List<byte> { 1, 2, 255 } } };
                case "byte then text":
                    return new Hashtable { { "v", new ArrayList { (byte)1, "a" } } };
                case "int key":
                    return new Hashtable { { 1, "a" } };
                case "object value":
                    return new Hashtable { { "v", new object() } };
                case "self-containing list":
                    var list = new ArrayList();
                    list.Add(list);
                    return new Hashtable { { "v", list } };
                case "self-containing dictionary":
                    var table = new Hashtable();
                    table["me"] = table;
                    return table;
                case "shared, not self-containing":
                    var shared = new ArrayList { 1 };
                    return new Hashtable { { "a", shared }, { "b", shared } };
                case "local date":
                    return new Hashtable { { "v", new DateTime(631139040000000000L + 10000000L, DateTimeKind.Utc).ToLocalTime() } };
            }
            throw new ArgumentException(name);
        }

        // "" when written; otherwise the exception's type and message.
        public static string Write(IntPtr cell, string name)
        {
            try
            {
                SetUserInfo(cell, Case(name));
                return "";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ": " + e.Message;
            }
        }

        public static string Read(IntPtr cell)
        {
            return Catch(() => Describe(GetUserInfo(cell)));
        }

        public static string ReadRemote(IntPtr record)
        {
            return Catch(() => Describe(RemoteUserInfo(record)));
        }

        static string Catch(Func<string> read)
        {
            try
            {
                return read();
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ": " + e.Message;
            }
        }

        static string Describe(object value)
        {
            if (value == null)
                return "null";
            if (value is Hashtable)
            {
                var table = (Hashtable)value;
                var keys = new List<string>();
                foreach (object key in table.Keys)
                    keys.Add((string)key);
                keys.Sort(StringComparer.Ordinal);
                var text = new StringBuilder("{");
                foreach (string key in keys)
                    text.Append(text.Length > 1 ? ", " : "").Append(key).Append(": ").Append(Describe(table[key]));
                return text.Append("}").ToString();
            }
            if (value is ArrayList)
            {
                var parts = new List<string>();
                foreach (object element in (ArrayList)value)
                    parts.Add(Describe(element));
                return "[" + string.Join(", ", parts) + "]";
            }
            if (value is DateTime)
            {
                var date = (DateTime)value;
                return "DateTime " + date.Ticks + " " + date.Kind;
            }
            return value.GetType().Name + " " + Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}

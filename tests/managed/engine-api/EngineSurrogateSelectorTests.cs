using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using OrrexTesting;

namespace OrrexEngineTests
{
    // Generic lists and dictionaries through the engine's surrogates and the
    // class library's binary formatter.
    public class EngineSurrogateSelectorTests
    {
        private static ISurrogateSelector NewSelector()
        {
            Type type = typeof(OrrexEngine.Object).Assembly.GetType("OrrexEngine.EngineSurrogateSelector");
            return (ISurrogateSelector)Activator.CreateInstance(type, true);
        }

        private static T RoundTrip<T>(T value)
        {
            BinaryFormatter formatter = new BinaryFormatter();
            formatter.SurrogateSelector = NewSelector();
            MemoryStream stream = new MemoryStream();
            formatter.Serialize(stream, value);
            stream.Position = 0;
            return (T)formatter.Deserialize(stream);
        }

        [Test]
        public static void ListsAndDictionariesRoundTripAndOtherTypesGetNoSurrogate()
        {
            List<string> empty = RoundTrip(new List<string>());
            Assert.AreEqual(0, empty.Count);
            List<int> numbers = RoundTrip(new List<int> { 3, 1, 2 });
            Assert.AreEqual("3 1 2", String.Join(" ", numbers.ConvertAll(n => n.ToString()).ToArray()));

            Dictionary<string, int> source = new Dictionary<string, int>(StringComparer.OrdinalIgnoreCase);
            source["One"] = 1;
            source["Two"] = 2;
            Dictionary<string, int> copy = RoundTrip(source);
            Assert.AreEqual(2, copy.Count);
            Assert.AreEqual(1, copy["ONE"]); // the comparer came along
            Dictionary<string, int> none = RoundTrip(new Dictionary<string, int>());
            Assert.AreEqual(0, none.Count);

            ISurrogateSelector selector = NewSelector();
            ISurrogateSelector chosen;
            Assert.IsTrue(selector.GetSurrogate(typeof(string), new StreamingContext(), out chosen) == null, "no surrogate");
            Assert.IsTrue(chosen == null, "and no selector");
            Assert.IsTrue(selector.GetSurrogate(typeof(List<float>), new StreamingContext(), out chosen) != null, "a list");
            Assert.IsTrue(chosen == selector, "the selector itself");
            Assert.Throws<NotImplementedException>(() => selector.GetNextSelector());
        }
    }
}

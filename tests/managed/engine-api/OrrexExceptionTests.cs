using System;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class OrrexExceptionTests
    {
        private const int EPointer = unchecked((int)0x80004003);

        [Test]
        public static void EveryConstructorSetsTheEngineHResult()
        {
            OrrexException plain = new OrrexException();
            Assert.AreEqual(EPointer, plain.HResult);
            Assert.IsTrue(plain.Message.Length != 0, "a default message");

            Assert.AreEqual(EPointer, new OrrexException("m").HResult);
            Assert.AreEqual("m", new OrrexException("m").Message);

            Exception inner = new ArgumentException("inner");
            OrrexException wrapped = new OrrexException("outer", inner);
            Assert.AreEqual(EPointer, wrapped.HResult);
            Assert.IsTrue(ReferenceEquals(inner, wrapped.InnerException), "keeps its inner exception");
        }

        [Test]
        public static void SerializationKeepsMessageAndHResult()
        {
            BinaryFormatter formatter = new BinaryFormatter();
            MemoryStream stream = new MemoryStream();
            formatter.Serialize(stream, new OrrexException("kept"));
            stream.Position = 0;
            OrrexException copy = (OrrexException)formatter.Deserialize(stream);
            Assert.AreEqual("kept", copy.Message);
            Assert.AreEqual(EPointer, copy.HResult);
        }
    }
}

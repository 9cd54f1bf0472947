using System;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class NativeReferenceTests
    {
        private static NativeReference At(long address)
        {
            NativeReference reference = new NativeReference();
            typeof(NativeReference).GetField("m_Ptr", BindingFlags.Instance | BindingFlags.NonPublic)
                .SetValue(reference, new IntPtr(address));
            return reference;
        }

        [Test]
        public static void AReferenceWithoutAddressEqualsNullAndCountsAsFalse()
        {
            NativeReference none = At(0), other = At(0), some = At(0x1000), same = At(0x1000);
            Assert.IsTrue(none == other, "two without address");
            Assert.IsTrue(none == null && null == none, "equals null");
            Assert.IsFalse(none, "counts as false");
            Assert.IsTrue(some, "one with an address counts as true");
            Assert.IsTrue(some != null && some != none, "differs from null and from none");
            Assert.IsTrue(some == same && some.Equals(same), "equal addresses");
            Assert.IsFalse(some.Equals("text"), "another type");
            Assert.AreEqual(0x1000, some.GetHashCode());
        }
    }
}

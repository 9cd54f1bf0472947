// User info between scripts and notifications in the Mono test context: a
// fixture assembly calls the notifications' user-info operations as the
// bindings will, and the test reads what the notification holds.
#include "PlatformDependent/iPhonePlayer/iPhoneNotifications.h"
#include "PlatformDependent/iPhoneNotificationConversions/iPhoneNotificationsConversions.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

namespace
{
// Runs during static initialization, before any test starts. The comma operator drops Install's
// own result and yields true, so the variable exists only to trigger the call.
const bool g_Installed = (MonoTestContext::Install(TestPath(ORREX_TEST_ASSEMBLY_DIR), {"OrrexNotificationFixtures.dll"}), true);

// Write, Read and ReadRemote return the text of a raised exception in place of their result, so a
// failed conversion is recognized by comparing with this string.
const char* const kInvalid = "OrrexEngine.OrrexException: Invalid key/value type.";

// Each test gets a fresh notification cell and freshly loaded assemblies. Write and Read go
// through the managed fixture class, while Held looks at the native property list, so the two
// directions of the conversion can be checked apart from each other.
class NotificationUserInfoTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The string must match the namespace, class and method of the extern declaration in the
        // fixture assembly, because that is how Mono finds the native function.
        RegisterInternalCall("OrrexNotificationTests.UserInfo::NewNotification",
                             BindingEntry<&LocalNotificationInitWrapper>());
        RegisterInternalCall("OrrexNotificationTests.UserInfo::Destroy", BindingEntry<&LocalNotificationDestroy>());
        RegisterInternalCall("OrrexNotificationTests.UserInfo::SetUserInfo",
                             BindingEntry<&LocalNotificationSetUserInfo>());
        RegisterInternalCall("OrrexNotificationTests.UserInfo::GetUserInfo",
                             BindingEntry<&LocalNotificationGetUserInfo>());
        RegisterInternalCall("OrrexNotificationTests.UserInfo::RemoteUserInfo",
                             BindingEntry<&RemoteNotificationGetUserInfo>());
    }

    void SetUp() override
    {
        SimulatedDevice device;
        device.systemVersion = "6.0";
        SetSimulatedDevice(device);
        ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
        // Looked up again for each test, after the reload, because a class pointer from before it
        // would belong to the unloaded assemblies.
        m_Class = MonoTestContext::TestClass("OrrexNotificationTests", "UserInfo");
        m_Cell = LocalNotificationInitWrapper();
    }

    void TearDown() override { LocalNotificationDestroy(m_Cell); }

    // Has the managed Write store the content known by this name in the notification, and returns
    // an empty string or the exception's text.
    std::string Write(const char* name)
    {
        // Mono takes value types by address and objects as the pointer itself, hence the & on the
        // cell but not on the string.
        void* arguments[2] = {&m_Cell, NewManagedString(name)};
        return MonoTestContext::InvokeStaticString(MonoTestContext::TestMethod(m_Class, "Write", 2), arguments);
    }

    std::string Read()
    {
        void* arguments[1] = {&m_Cell};
        return MonoTestContext::InvokeStaticString(MonoTestContext::TestMethod(m_Class, "Read", 1), arguments);
    }

    // A missing key and a notification without user info both give the null value, so a kNull type
    // in a check means that nothing is held. The fallback is static because a reference to it is
    // returned; a reference to a held value lasts only until the user info is replaced.
    const PropertyListValue& Held(const char* key)
    {
        static const PropertyListValue none;
        const PropertyListValue* value =
            m_Cell->notification->userInfo.has_value() ? m_Cell->notification->userInfo->Find(key) : nullptr;
        return value != nullptr ? *value : none;
    }

    MonoClass* m_Class = nullptr;
    LocalNotificationCell* m_Cell = nullptr;
};

TEST_F(NotificationUserInfoTest, EveryTypeIsHeldWithItsOwnTypeAndReadsBackAsTheSameManagedValue)
{
    ASSERT_EQ("", Write("every type"));
    EXPECT_EQ(PropertyListValue::String("x"), Held("s"));
    EXPECT_EQ(PropertyListValue::Integer('i', 3), Held("i"));
    // Five billion does not fit in 32 bits, so a long cut to an int on the way would show here.
    EXPECT_EQ(PropertyListValue::Integer('q', 5000000000LL), Held("l"));
    EXPECT_EQ(PropertyListValue::Real('f', 1.5), Held("f"));
    EXPECT_EQ(PropertyListValue::Real('d', 2.25), Held("d"));
    EXPECT_EQ(PropertyListValue::Boolean(true), Held("b"));
    EXPECT_EQ(PropertyListValue::Date(0.0), Held("date")) << "2001-01-01 00:00 UTC is the reference date";
    EXPECT_EQ(PropertyListValue::Data("\x01\x02\x03"), Held("bytes"));
    EXPECT_EQ(PropertyListValue::kArray, Held("empty").type) << "an empty list is an array";
    EXPECT_EQ(PropertyListValue::kNull, Held("nothing").type) << "a null value is left out";
    EXPECT_EQ(2u, Held("list").array.size()) << "a null element is left out";

    // The entries are listed in the order of their keys, so the text does not depend on how the
    // table stores them. The key "nothing" is missing, and the date has lost its kind: it comes
    // back as Unspecified, with the tick count of 2001-01-01.
    EXPECT_EQ("{b: Boolean True, bytes: [Byte 1, Byte 2, Byte 3], d: Double 2.25, "
              "date: DateTime 631139040000000000 Unspecified, empty: [], f: Single 1.5, generic: {g: Int32 7}, "
              "i: Int32 3, ints: [Int32 4, Int32 5], l: Int64 5000000000, list: [Int32 1, String a], "
              "nested: {k: Boolean False}, s: String x}",
              Read());
}

TEST_F(NotificationUserInfoTest, ContentThatCannotBeConvertedRaisesAndLeavesTheOldUserInfo)
{
    ASSERT_EQ("", Write("three bytes"));
    // This value is the marker for the loop below: each failed write must leave it in place, so a
    // conversion has to finish before the notification is changed.
    EXPECT_EQ(PropertyListValue::Data(std::string("\x01\x02\xff", 3)), Held("v"));
    // The two self-containing cases would recurse without end if the conversion did not notice
    // that a container is inside itself.
    for (const char* name : {"byte then text", "int key", "object value", "self-containing list",
                             "self-containing dictionary"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(kInvalid, Write(name));
        EXPECT_EQ(PropertyListValue::Data(std::string("\x01\x02\xff", 3)), Held("v"));
    }
    // One container used under two keys is allowed. The check must therefore look at the
    // containers that are open around a value, not at all those seen before.
    ASSERT_EQ("", Write("shared, not self-containing"));
    EXPECT_EQ(Held("a"), Held("b"));
    ASSERT_EQ("", Write("local date"));
    EXPECT_EQ(PropertyListValue::Date(1.0), Held("v")) << "a local time is taken in universal time";
}

TEST_F(NotificationUserInfoTest, ReadingLeavesOutUnknownNumberTypesAndRaisesForNull)
{
    EXPECT_EQ("{}", Read()) << "no user info reads as an empty table";
    // Built natively, since some of these values do not arise from the scripts' own conversion,
    // such as the short below.
    PropertyListValue userInfo = PropertyListValue::Dictionary();
    userInfo.dictionary["short"] = PropertyListValue::Integer('s', 2);
    userInfo.dictionary["kept"] = PropertyListValue::Integer('q', 1);
    // Half a second before the reference date is 5000000 ticks less, which gives the
    // 631139039995000000 expected below.
    userInfo.dictionary["late"] = PropertyListValue::Date(-0.5);
    m_Cell->notification->userInfo = userInfo;
    EXPECT_EQ("{kept: Int64 1, late: DateTime 631139039995000000 Unspecified}", Read());

    PropertyListValue payload = PropertyListValue::Dictionary();
    // A null inside a remote payload raises on reading, whereas the scripts' own null values are
    // dropped on writing and never get this far.
    payload.dictionary["x"] = PropertyListValue();
    RemoteNotificationRecord* record = new RemoteNotificationRecord(ParseRemoteNotification(payload));
    void* arguments[1] = {&record};
    EXPECT_EQ(kInvalid, MonoTestContext::InvokeStaticString(MonoTestContext::TestMethod(m_Class, "ReadRemote", 1),
                                                            arguments));
    // The test created the record with new and has to destroy it; the managed side only borrowed
    // the pointer.
    RemoteNotificationDestroy(record);
}
} // namespace

// The field lists the serialization reads and writes, in order and with their
// serialized names, for every math type that is stored in files.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Math/RecordingTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Takes a copy because Transfer needs an object it can modify. With nothing queued for reading,
// the recorder leaves the values alone and only logs them.
template<class T>
std::vector<std::string> Record(T value)
{
    RecordingTransfer transfer;
    value.Transfer(transfer);
    return transfer.events;
}

typedef std::vector<std::string> Events;

TEST(TransferFields, SmallTypes)
{
    EXPECT_STREQ("Vector2f", Vector2f::GetTypeString());
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the list would otherwise split the macro's arguments.
    EXPECT_EQ((Events{"x=1", "y=2"}), Record(Vector2f(1, 2)));
    EXPECT_STREQ("Vector3f", Vector3f::GetTypeString());
    EXPECT_EQ((Events{"x=1", "y=2", "z=3"}), Record(Vector3f(1, 2, 3)));
    EXPECT_STREQ("Vector4f", Vector4f::GetTypeString());
    EXPECT_EQ((Events{"x=1", "y=2", "z=3", "w=4"}), Record(Vector4f(1, 2, 3, 4)));
    EXPECT_STREQ("Quaternionf", Quaternionf::GetTypeString());
    EXPECT_EQ((Events{"x=1", "y=2", "z=3", "w=4"}), Record(Quaternionf(1, 2, 3, 4)));
    EXPECT_STREQ("Rectf", Rectf::GetTypeString());
    EXPECT_EQ((Events{"version 2", "x=1", "y=2", "width=3", "height=4"}), Record(Rectf(1, 2, 3, 4)));
    EXPECT_STREQ("ColorRGBA", ColorRGBAf::GetTypeString());
    EXPECT_EQ((Events{"r=1", "g=0.5", "b=0.25", "a=0"}), Record(ColorRGBAf(1, 0.5f, 0.25f, 0)));
    // Both colour types report the same type string, although one stores four floats and the other
    // a version and one packed integer.
    EXPECT_STREQ("ColorRGBA", ColorRGBA32::GetTypeString());
    // Red is in the lowest byte: 1 + 2 * 256 + 3 * 65536 + 4 * 16777216 = 67305985.
    EXPECT_EQ((Events{"version 2", "rgba=67305985"}), Record(ColorRGBA32(1, 2, 3, 4)));
}

TEST(TransferFields, MatrixIsStoredRowByRow)
{
    Matrix4x4f m;
    // The linear index runs down the columns, while the fields are transferred along the rows.
    // Element 4 is therefore row 0, column 1, and appears as e01=4 in second place.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    const Events expected = {"e00=0", "e01=4", "e02=8",  "e03=12", "e10=1", "e11=5", "e12=9",  "e13=13",
                             "e20=2", "e21=6", "e22=10", "e23=14", "e30=3", "e31=7", "e32=11", "e33=15"};
    EXPECT_STREQ("Matrix4x4f", Matrix4x4f::GetTypeString());
    EXPECT_EQ(expected, Record(m));
}

TEST(TransferFields, Gradient)
{
    Gradient gradient;
    Events events = Record(gradient);
    Events expected;
    // A new gradient has two white keys, each with all 32 bits set, and six unused ones at zero.
    // Each key is a nested record, so its name becomes a prefix and its version step is logged
    // again every time.
    for (int i = 0; i < 8; ++i)
    {
        expected.push_back("key" + std::to_string(i) + ".version 2");
        expected.push_back("key" + std::to_string(i) + ".rgba=" + (i < 2 ? "4294967295" : "0"));
    }
    // All colour times come before all alpha times. In both groups the second key sits at 65535,
    // the end of the 16-bit range, and the first at 0.
    for (int i = 0; i < 8; ++i)
        expected.push_back("ctime" + std::to_string(i) + "=" + (i == 1 ? "65535" : "0"));
    for (int i = 0; i < 8; ++i)
        expected.push_back("atime" + std::to_string(i) + "=" + (i == 1 ? "65535" : "0"));
    expected.push_back("m_NumColorKeys=2");
    expected.push_back("m_NumAlphaKeys=2");
    expected.push_back("align");
    EXPECT_STREQ("GradientNEW", Gradient::GetTypeString());
    EXPECT_EQ(expected, events);
}

TEST(TransferFields, ReadValuesAreStored)
{
    RecordingTransfer transfer;
    // The queue holds doubles, which represent every 32-bit integer exactly, so the packed colour
    // arrives without rounding.
    transfer.valuesToRead = {0x04030201u};
    ColorRGBA32 color;
    color.Transfer(transfer);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), color);

    // Values are taken in transfer order, row by row: the second lands in row 0, column 1 and the
    // fifth in row 1, column 0. Mixing up rows and columns would swap these two.
    transfer.valuesToRead = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Matrix4x4f m;
    m.Transfer(transfer);
    EXPECT_EQ(2.0f, m.Get(0, 1));
    EXPECT_EQ(5.0f, m.Get(1, 0));
    EXPECT_EQ(16.0f, m.Get(3, 3));
}
}

// Overrides written into a sheet and taken out again: replaced values come
// back, added ones go, repeated writes of one name restore the oldest value,
// and a new Begin or the end of the overrides restores the previous sheet
// (Begin on the sheet in use changes nothing).

#include "Runtime/Shaders/PropertySheetOverrides.h"

#include "Runtime/Shaders/PropertySheet.h"
#include "Shaders/ShaderTestContext.h"

using ShaderLang::PropertySheet;

namespace
{
struct Releaser
{
    void operator()(PropertySheet* s) const { s->Release(); }
};
using SheetPtr = std::unique_ptr<PropertySheet, Releaser>;

SheetPtr NewSheet()
{
    SheetPtr sheet(ORREX_NEW(PropertySheet, kMemRenderer)());
    sheet->SetFloat(FastPropertyName("_Shininess"), 0.5f);
    sheet->SetVector(FastPropertyName("_Color"), 1, 0, 0, 1);
    return sheet;
}
} // namespace

TEST(PropertySheetOverridesTest, RestoringPutsReplacedValuesBackAndDropsAddedOnes)
{
    SheetPtr sheet = NewSheet();
    const FastPropertyName shininess("_Shininess"), color("_Color"), added("_Added"), matrix("_Matrix");
    PropertySheetOverrides overrides;
    EXPECT_FALSE(overrides.IsActive());
    overrides.SetFloat(shininess, 9.0f); // no sheet yet: nothing happens
    EXPECT_EQ(0.5f, sheet->GetFloat(shininess));

    overrides.Begin(*sheet);
    overrides.SetFloat(shininess, 2.0f);
    overrides.SetVector(color, Vector4f(0, 0, 1, 1));
    overrides.SetVector(color, Vector4f(0, 1, 0, 1));
    overrides.SetVector(added, Vector4f(1, 2, 3, 4));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    overrides.SetMatrix(matrix, scale);
    EXPECT_EQ(2.0f, sheet->GetFloat(shininess));
    EXPECT_EQ(Vector4f(0, 1, 0, 1), sheet->GetVector(color));
    ASSERT_NE(nullptr, sheet->GetMatrix(matrix));

    overrides.Restore();
    EXPECT_FALSE(overrides.IsActive());
    EXPECT_EQ(0.5f, sheet->GetFloat(shininess));
    EXPECT_EQ(Vector4f(1, 0, 0, 1), sheet->GetVector(color));
    EXPECT_FALSE(sheet->HasProperty(added));
    EXPECT_EQ(nullptr, sheet->GetMatrix(matrix));
    // A float of another name's kind is not touched by dropping a vector.
    EXPECT_EQ(1u, sheet->GetFloats().count(shininess));
}

TEST(PropertySheetOverridesTest, ANewBeginAndTheEndOfTheOverridesRestoreTheSheetBefore)
{
    SheetPtr first = NewSheet();
    SheetPtr second = NewSheet();
    const FastPropertyName shininess("_Shininess");
    {
        PropertySheetOverrides overrides;
        overrides.Begin(*first);
        overrides.SetFloat(shininess, 3.0f);
        overrides.Begin(*first); // the same sheet keeps what it replaced
        overrides.SetFloat(shininess, 5.0f);
        overrides.Begin(*second);
        EXPECT_EQ(0.5f, first->GetFloat(shininess));
        overrides.SetFloat(shininess, 4.0f);
        EXPECT_EQ(4.0f, second->GetFloat(shininess));
    }
    EXPECT_EQ(0.5f, second->GetFloat(shininess));
}

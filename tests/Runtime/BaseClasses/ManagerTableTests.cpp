/*
 * Checks the table of global managers, the names of managers and named objects, and what a named
 * object hands to a transfer. A table slot pairs a class ID with an object pointer, and destroying
 * the object has to clear that pointer. FieldRecorder takes the place of a serializer to capture
 * the transferred fields.
 */
#include "ObjectModelTestContext.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NamedObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ObjectModelTestContext::Create;

TEST(ManagerTable, SlotsResolveToTheirManagerClassIDs)
{
    // The order matters, as the index selects the slot. If kManagerCount grew without a new number
    // here, the missing one would be 0.
    const int expected[kManagerCount] = {129, 13, 78, 11, 94, 116, 30, 5, 71, 98, 55, 141,
                                         52,  47, 147, 149, 155, 126, 29, 104, 127, 157, 196};
    const ManagerTable& table = GetManagerTableArray();
    for (int i = 0; i < kManagerCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], table.classIDs[i]);
        EXPECT_STREQ(GetManagerClassNameForIndex(i), Object::GetClassNameByID(expected[i]));
    }
    EXPECT_EQ(ClassID::PlayerSettings, table.classIDs[kPlayerSettingsIndex]);
    EXPECT_EQ(ClassID::NavMeshSettings, table.classIDs[kNavMeshSettingsIndex]);
}

TEST(ManagerTable, DestroyingAManagerEmptiesItsSlots)
{
    // One object sits in two slots, so the clearing must not stop at the first match. The
    // notification manager's slot has to stay filled.
    Object* time = Create(ClassID::TimeManager);
    SetManagerInTable(kTimeManagerIndex, time);
    SetManagerInTable(kAudioManagerIndex, time);
    EXPECT_EQ(time, GetManagerFromTable(kTimeManagerIndex));
    EXPECT_EQ(time, GetManagerPtrFromTable(kTimeManagerIndex));
    EXPECT_EQ(time, GetGlobalGameManager(kTimeManagerIndex));

    Object::Destroy(time);
    EXPECT_EQ(nullptr, GetManagerFromTable(kTimeManagerIndex));
    EXPECT_EQ(nullptr, GetManagerFromTable(kAudioManagerIndex));
    EXPECT_NE(nullptr, GetManagerFromTable(kNotificationManagerIndex));
}

TEST(GameManager, ManagersAreNamedAfterTheirClass)
{
    for (int classID : {ClassID::TimeManager, ClassID::NotificationManager, ClassID::Scene, ClassID::NavMeshSettings})
    {
        Object* manager = Create(classID);
        // Has to hold before the static_cast below, which does no check of its own.
        ASSERT_NE(nullptr, dynamic_cast<GameManager*>(manager));
        EXPECT_STREQ(Object::GetClassNameByID(classID), manager->GetName());
        EXPECT_FALSE(static_cast<GameManager*>(manager)->ManagerQuery(0));
        Object::Destroy(manager);
    }
    EXPECT_TRUE(IsPlaying());
}

TEST(NamedObject, SetNameReplacesTheName)
{
    Object* mesh = Create(ClassID::Mesh);
    EXPECT_STREQ("", mesh->GetName());
    // The name goes from long to short to null, so no tail of the longer one may remain and null
    // must read as empty.
    const std::string longName(64, 'n');
    mesh->SetName(longName.c_str());
    EXPECT_EQ(longName, mesh->GetName());
    mesh->SetName("Quad");
    EXPECT_STREQ("Quad", mesh->GetName());
    mesh->SetName(nullptr);
    EXPECT_STREQ("", mesh->GetName());
    Object::Destroy(mesh);
}

// Records the fields a transfer routine lists.
struct FieldRecorder
{
    struct Field
    {
        std::string name;
        int metaFlags;
        std::string value;
    };
    std::vector<Field> fields;

    // The value must offer c_str(), so this suits string fields. The text is copied, which keeps
    // the record valid after the object is gone.
    template<class T>
    void Transfer(T& value, const char* name, int metaFlags)
    {
        fields.push_back(Field{name, metaFlags, std::string(value.c_str())});
    }
};

TEST(NamedObject, TransferListsTheNameOnly)
{
    Object* clip = Create(ClassID::AnimationClip);
    clip->SetName("Walk");
    FieldRecorder recorder;
    static_cast<NamedObject*>(clip)->Transfer(recorder);
    ASSERT_EQ(1u, recorder.fields.size());
    EXPECT_EQ("m_Name", recorder.fields[0].name);
    EXPECT_EQ(1, recorder.fields[0].metaFlags);
    EXPECT_EQ("Walk", recorder.fields[0].value);
    Object::Destroy(clip);
}
} // namespace

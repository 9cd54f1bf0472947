/*
 * PPtrRemapTransfer walks an object's fields through its Transfer template and hands every PPtr it
 * meets to a GenerateIDFunctor, along with the meta flags in force at that field. A recording
 * functor notes each call and answers with a shifted ID. The tests then compare the recorded order
 * and flags, and check whether the new IDs were written back into the object.
 */
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/SerializeTransfer/PPtrRemapTransfer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Equality covers both the ID and the flags, so whole call sequences can be compared as vectors.
struct SeenPointer
{
    int instanceID;
    int metaFlags;
    bool operator==(const SeenPointer& o) const { return instanceID == o.instanceID && metaFlags == o.metaFlags; }
};

// Records every pointer and answers ID + 1000.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    std::vector<SeenPointer> seen;
    int RemapID(int instanceID, int metaFlags) override
    {
        seen.push_back(SeenPointer{instanceID, metaFlags});
        // The offset keeps new IDs apart from old ones: 2 becomes 1002, so a field shows whether
        // it was stored.
        return instanceID + 1000;
    }
};

// Each pointer has its own ID, from 2 to 12, so the recorded list reveals the visiting order. The
// plain int, the string, the map keys and the second half of the pair must not reach the functor.
struct Holder
{
    int plain = 5;
    std::string text = "t";
    PPtr<Object> strong{2};
    std::vector<PPtr<Object>> list{PPtr<Object>(4), PPtr<Object>(6)};
    std::map<int, PPtr<Object>> byKey{{1, PPtr<Object>(8)}, {2, PPtr<Object>(10)}};
    std::pair<PPtr<Object>, int> pair{PPtr<Object>(12), 0};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(plain, "plain");
        transfer.Transfer(text, "text");
        transfer.Transfer(strong, "strong", kStrongPPtrMetaFlag);
        transfer.Transfer(list, "list", kCompoundChildMetaFlag);
        transfer.Transfer(byKey, "byKey");
        transfer.Transfer(pair, "pair");
    }
    static const char* GetTypeString() { return "Holder"; }
};
} // namespace

TEST(PPtrRemapTransferTest, MetaFlagsStackUpAndPopBack)
{
    RecordingFunctor functor;
    PPtrRemapTransfer transfer(&functor, 0, true);
    EXPECT_EQ(transfer.GetMetaFlags(), 0);
    transfer.PushMetaFlag(kStrongPPtrMetaFlag);
    transfer.PushMetaFlag(kCompoundChildMetaFlag);
    // Pushed flags are combined with those already in force: 0x40 | 0x01 = 0x41. Popping restores
    // the earlier value, so pushes and pops have to be balanced.
    EXPECT_EQ(transfer.GetMetaFlags(), 0x41);
    transfer.PopMetaFlag();
    EXPECT_EQ(transfer.GetMetaFlags(), 0x40);
    transfer.PopMetaFlag();
    EXPECT_EQ(transfer.GetMetaFlags(), 0);
}

TEST(PPtrRemapTransferTest, EveryPointerReachesTheFunctorWithItsFieldsFlags)
{
    RecordingFunctor functor;
    Holder holder;
    PPtrRemapTransfer transfer(&functor, 0, true);
    transfer.Transfer(holder, "Base");

    // List elements take over the flags of the list field. The map pointers that follow have 0,
    // which shows that the list's flags were popped.
    const std::vector<SeenPointer> expected = {
        {2, kStrongPPtrMetaFlag}, {4, kCompoundChildMetaFlag}, {6, kCompoundChildMetaFlag}, {8, 0}, {10, 0}, {12, 0}};
    EXPECT_EQ(functor.seen, expected);
    EXPECT_EQ(transfer.GetMetaFlags(), 0);

    EXPECT_EQ(holder.strong.GetInstanceID(), 1002);
    EXPECT_EQ(holder.list[1].GetInstanceID(), 1006);
    EXPECT_EQ(holder.pair.first.GetInstanceID(), 1012);
    // Map entries are remapped through a copy: the map keeps its IDs.
    EXPECT_EQ(holder.byKey.at(1).GetInstanceID(), 8);
    EXPECT_EQ(holder.byKey.at(2).GetInstanceID(), 10);
}

TEST(PPtrRemapTransferTest, WithoutStoringThePointersStayAsTheyWere)
{
    RecordingFunctor functor;
    Holder holder;
    PPtrRemapTransfer transfer(&functor, 0, false);
    transfer.Transfer(holder, "Base");
    // The functor still sees all six pointers when storing is off, so such a pass can be used to
    // collect IDs.
    EXPECT_EQ(functor.seen.size(), 6u);
    EXPECT_EQ(holder.strong.GetInstanceID(), 2);
    EXPECT_EQ(holder.list[0].GetInstanceID(), 4);
}

/*
 * Holds plain data whose Transfer templates serve both reading and writing: SubstanceInput hands
 * its nested value and its list of enum items to the transfer object along with its own fields.
 * The strings passed with the fields name them in the saved data, so they have to stay in step
 * with existing data. Only SubstanceInput changes anything itself, adjusting its flags after a
 * read.
 */
#pragma once
// The saved inputs of a procedural material's generator. This player has no
// generator; the inputs only load, save and copy unchanged.

#include "Runtime/BaseClasses/PPtr.h"

#include <cfloat>
#include <set>
#include <string>
#include <vector>

class Texture2D;

struct SubstanceValue
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Texture2D> texture;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The four floats are transferred as separate named fields, not as one array.
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
    static const char* GetTypeString() { return "SubstanceValue"; }
};

struct SubstanceEnumItem
{
    int value = 0;
    std::string text;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
    static const char* GetTypeString() { return "SubstanceEnumItem"; }
};

struct SubstanceInput
{
    enum
    {
        kClearedAfterRead = 4,
        kSetAfterRead = 8,
    };

    std::string name;
    std::string group;
    int type = 1;
    SubstanceValue value;
    int internalType = 0;
    unsigned int internalIndex = 0;
    unsigned int internalIdentifier = 0;
    // The default range is the whole finite float range; -FLT_MAX is the lowest float, whereas
    // FLT_MIN would be a small positive one.
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
    float step = 0.0f; // set only by reading
    unsigned int flags = kSetAfterRead;
    // A set keeps each number once and in ascending order, whatever the order of insertion.
    std::set<unsigned int> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(group, "group");
        transfer.Transfer(type, "type");
        transfer.Transfer(value, "value");
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        transfer.Transfer(enumValues, "enumValues");
        // Reading clears bit 4 and sets bit 8, leaving the other bits alone: 5 becomes (5 & ~4) |
        // 8 = 9. Writing saves the flags as they are.
        if (transfer.IsReading())
            flags = (flags & ~unsigned(kClearedAfterRead)) | kSetAfterRead;
    }
    static const char* GetTypeString() { return "SubstanceInput"; }
};

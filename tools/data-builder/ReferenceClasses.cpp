/*
 * Checks the classes and built-in resources a description refers to, and words the refusals.
 * ClassFitsField is the shared test of a class against a field's expected class, and both built-in
 * resource lookups use it on the rows of the engine's table. CheckComponentList resolves and
 * checks the classes in a component list. Failures return false with the text in reason, and
 * misspelt names get suggestions from the engine's own names.
 */
#include "ReferenceClasses.h"

#include "MessageText.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassTableStatus.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Core/Utilities/NearestNames.h"

#include <strings.h>
#include <vector>

namespace
{
bool Fail(std::string* reason, const std::string& text)
{
    *reason = text;
    return false;
}

// Gives the ID and name together, such as "1 (Name)", with "?" for an ID that has no name.
std::string ClassLabel(int classID)
{
    const char* name = Object::GetClassNameByID(classID);
    return std::to_string(classID) + " (" + (name != nullptr ? name : "?") + ")";
}
} // namespace

bool ClassFitsField(const std::string& className, const std::string& expectedClass, std::string* reason)
{
    const int expected = Object::GetClassIDByName(expectedClass.c_str());
    const int actual = Object::GetClassIDByName(className.c_str());
    // A name the class table does not know passes: there is nothing to compare it with. A derived
    // class fits where its base is expected.
    if (expected < 0 || actual < 0 || Object::IsDerivedFromClassID(actual, expected))
        return true;
    // The text starts with a space because the caller puts the name of the offending object in
    // front.
    return Fail(reason, " is a " + className + ", where a " + expectedClass + " is expected");
}

bool IsBuiltinResourcesFile(const std::string& file)
{
    // The comparison ignores case, so different spellings of the path name the same file.
    return strcasecmp(file.c_str(), kBuiltinResourcesPath) == 0;
}

bool FindBuiltinResource(const std::string& name, const std::string& expectedClass, int* localID, std::string* reason)
{
    size_t count = 0;
    const BuiltinResourceRow* rows = GetBuiltinResourceRows(&count);
    std::vector<std::string> names;
    std::vector<const BuiltinResourceRow*> fitting;
    std::string unused;
    for (size_t i = 0; i < count; ++i)
    {
        // Collected from all rows, whatever their class, as candidates for the suggestions below.
        names.push_back(rows[i].name);
        // Rows of different classes may share a name; the expected class picks among them. The
        // reason for a misfit is of no interest here, hence the discarded string.
        if (name == rows[i].name && ClassFitsField(rows[i].className, expectedClass, &unused))
            fitting.push_back(&rows[i]);
    }
    if (fitting.size() == 1)
    {
        *localID = fitting.front()->fileID;
        return true;
    }
    // Two fitting rows cannot be told apart by name, so neither is taken and localID stays unset.
    if (fitting.size() > 1)
        return Fail(reason, "the built-in resources have more than one \"" + name + "\" that fits a " + expectedClass +
                                "; name it by local ID");
    std::string text = "the built-in resources have no " + expectedClass + " named " + QuoteText(name);
    const std::vector<std::string> nearest = NearestNames(name, names, 3);
    if (!nearest.empty())
        text += "; the nearest names are " + JoinQuotedNames(nearest);
    return Fail(reason, text);
}

bool CheckBuiltinResource(int localID, const std::string& expectedClass, std::string* reason)
{
    size_t count = 0;
    const BuiltinResourceRow* rows = GetBuiltinResourceRows(&count);
    for (size_t i = 0; i < count; ++i)
    {
        // The first row with this ID decides the result, whether its class fits or not.
        if (rows[i].fileID != localID)
            continue;
        std::string unused;
        if (ClassFitsField(rows[i].className, expectedClass, &unused))
            return true;
        return Fail(reason, "built-in resource " + std::to_string(localID) + " is the " + rows[i].className + " \"" +
                                rows[i].name + "\", where a " + expectedClass + " is expected");
    }
    // An ID that no row has is not refused here.
    return true;
}

// A class needs a record with a factory, must not be abstract and must not be a placeholder;
// otherwise no object of it can be described.
bool IsDescribableClass(int classID)
{
    const ClassTypeRecord* record = Object::GetClassTypeRecord(classID);
    return record != nullptr && record->factory != nullptr && !record->isAbstract &&
           !IsPlaceholderClassInTable(classID);
}

std::string NearestClassNames(const std::string& name, bool componentsOnly)
{
    std::vector<std::string> names;
    for (int i = 0; i < kClassTableRowCount; ++i)
    {
        const int classID = GetClassTableRow(i).classID;
        if (IsDescribableClass(classID) &&
            (!componentsOnly || Object::IsDerivedFromClassID(classID, ClassID::Component)))
            names.push_back(GetClassTableRow(i).name);
    }
    const std::vector<std::string> nearest = NearestNames(name, names, 3);
    // The text begins with "; " so that it can be appended to a message, and is empty when no name
    // is near.
    return nearest.empty() ? std::string() : "; the nearest class names are " + JoinQuotedNames(nearest);
}

// Appends to named the list index and class ID of entries whose class is given by name; entries
// with a numeric ID are checked but not added. The vector is not cleared, and after a refusal it
// may hold entries from before the failure.
bool CheckComponentList(PackedValue fields, const DescribedClassLookup& describedClass,
                        std::vector<std::pair<size_t, int>>* named, std::string* reason)
{
    // A missing list and one that is not an array both pass, since Find gives no value for an
    // absent key.
    const PackedValue list = fields.Find("m_Component");
    if (!list.IsArray())
        return true;
    PackedElements entries(list);
    PackedValue entry;
    for (size_t i = 0; entries.Next(&entry); ++i)
    {
        // An entry that is not an object also gives no value here and is passed over.
        const PackedValue first = entry.Find("first");
        if (first.IsNone())
            continue;
        // Built on demand, so that lists without errors do not pay for the text.
        const auto field = [i] { return "field \"m_Component[" + std::to_string(i) + "].first\": "; };
        int classID = -1;
        if (first.IsString())
        {
            const std::string name(first.String());
            classID = Object::GetClassIDByName(name.c_str());
            if (classID < 0)
                return Fail(reason, field() + "no class is named " + QuoteText(name) + NearestClassNames(name, true));
            named->emplace_back(i, classID);
        }
        else if (first.IsInteger())
        {
            const int64_t given = first.Signed();
            // The range is tested on 64 bits before the cast: 4294967297 would otherwise shrink to
            // 1 and might match a class. An unsigned number above INT64_MAX reads as negative and
            // is refused too.
            if (given < 0 || given > INT32_MAX || Object::GetClassTypeRecord(int(given)) == nullptr)
                return Fail(reason, field() + "no class has the ID " + first.Unpack().dump());
            classID = int(given);
        }
        else
        {
            // The field walk names the wrong type.
            continue;
        }
        // Applies to names and numeric IDs alike, as both have set classID by now.
        if (!Object::IsDerivedFromClassID(classID, ClassID::Component))
            return Fail(reason, field() + "class " + ClassLabel(classID) + " is not a component");
        const PackedValue second = entry.Find("second");
        // A null answer from the lookup skips the comparison, so a target whose class is not known
        // does not cause a refusal.
        const std::string* target = !second.IsNone() ? describedClass(second) : nullptr;
        // The classes must be equal; a target of a derived class is refused as well.
        if (target != nullptr && Object::GetClassIDByName(target->c_str()) != classID)
            return Fail(reason, field() + "class " + ClassLabel(classID) + " does not match object " +
                                    second.Find("localID").Unpack().dump() + ", a " + *target);
    }
    return true;
}

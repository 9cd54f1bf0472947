/*
 * Keeps a clip's keyed data: it edits, crops and measures the curves and events and moves them to
 * and from storage. SetCurve sends Transform rotation, position and scale to three lists keyed by
 * path and anything else to the float list. Curve edits, AddEvent and PostLoad end in MarkChanged,
 * which drops the cached time range and then calls the process-wide callback with the clip's
 * users; GetTimeRange fills that cache again on demand. CropToFrameRange skips this step, so its
 * caller has to follow it with MarkChanged. On transfer, m_Compressed decides which of two stored
 * rotation lists carries the data.
 */
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

IMPLEMENT_CLASS(AnimationClip)
IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

namespace
{
// A range from kInfinity to -kInfinity stands for empty: the first min and max replace both ends,
// and the cache uses the same pair for "not computed".
const float kInfinity = std::numeric_limits<float>::infinity();
const int kTransformClassID = 4;

// Null until installed, so each use tests it first.
AnimationClip::ClipChangedCallback* gClipChangedCallback = nullptr;

// A text shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Linear search for the first entry with this path, or end. SetVectorCurve relies on it to avoid
// adding a second entry for a path.
template<class Entries>
typename Entries::iterator FindByPath(Entries& entries, const std::string& path)
{
    return std::find_if(entries.begin(), entries.end(), [&](const typename Entries::value_type& e) { return e.path == path; });
}

// The component a property such as "localPosition.y" names by its last
// character; -1 when it is none of the first count of x, y, z, w.
int ComponentFromLastCharacter(const std::string& propertyName, int count)
{
    static const char kNames[] = "xyzw";
    if (propertyName.empty())
        return -1;
    const char* found = std::strchr(kNames, propertyName.back());
    // strchr also finds the terminating zero of kNames, so a name ending in a zero character has
    // to be turned away here.
    if (found == nullptr || *found == '\0')
        return -1;
    const int component = int(found - kNames);
    // "localRotation.w" with count 4 gives 3; "localPosition.w" with count 3 gives -1, as a vector
    // has no fourth component.
    return component < count ? component : -1;
}

// Either spelling is accepted. removalError is a format with one %s, filled with the property name
// the caller passed.
struct TransformProperty
{
    const char* storedName; // "m_LocalRotation"
    const char* scriptName; // "localRotation"
    const char* removalError;
};

const TransformProperty kRotation = {"m_LocalRotation", "localRotation",
                                     "Can't remove individual animation rotation curve %s you must remove the entire "
                                     "animation curve with m_LocalRotation."};
const TransformProperty kPosition = {"m_LocalPosition", "localPosition",
                                     "Can't remove individual position animation curve %s you must remove the entire "
                                     "animation curve with m_LocalPosition."};
const TransformProperty kScale = {"m_LocalScale", "localScale",
                                  "Can't remove individual scale animation curve %s you must remove the entire "
                                  "animation curve with m_LocalScale."};

// A prefix match, so both "localPosition" and "localPosition.y" belong to kPosition. Whether the
// ending is a valid component is judged later, in SetVectorCurve.
bool Names(const TransformProperty& property, const std::string& propertyName)
{
    return StartsWith(propertyName, property.storedName) || StartsWith(propertyName, property.scriptName);
}

// SetCurve on one vector list: merges a component, or removes the whole entry.
template<class Entries>
void SetVectorCurve(AnimationClip& clip, Entries& entries, const TransformProperty& property, int componentCount,
                    const std::string& path, const std::string& propertyName, const AnimationCurve* curve)
{
    typename Entries::iterator entry = FindByPath(entries, path);
    if (curve != nullptr)
    {
        if (entry == entries.end())
        {
            entries.emplace_back();
            entries.back().path = path;
            // Fetched anew, because emplace_back may have moved the list and invalidated the old
            // iterator.
            entry = entries.end() - 1;
        }
        const int component = ComponentFromLastCharacter(propertyName, componentCount);
        if (component < 0)
            ErrorString("Can't assign curve because " + propertyName + " is not a valid Transform property.");
        else
            MergeFloatCurveIntoComponent(*curve, component, entry->curve);
        // Also reached after an invalid component, when a new entry may already stand in the list.
        clip.MarkChanged();
        return;
    }
    // Only the bare name may remove, since one entry holds all components together:
    // "localPosition" drops the entry, "localPosition.y" is refused with the error.
    if (propertyName != property.storedName && propertyName != property.scriptName)
    {
        ErrorString(FormatString(property.removalError, propertyName.c_str()));
        return;
    }
    // Nothing was removed, so the users are not told.
    if (entry == entries.end())
        return;
    entries.erase(entry);
    clip.MarkChanged();
}

// Crops each curve of one list in place. Works by index, because erasing moves the next entry into
// the current slot; i advances only past entries that stay.
template<class Entries>
void CropVectorCurves(Entries& entries, int first, int last, float rate, bool addLoopFrame, bool rotation)
{
    for (size_t i = 0; i < entries.size();)
    {
        auto& curve = entries[i].curve;
        if (!curve.CropToFrameRange(first, last, rate))
        {
            entries.erase(entries.begin() + i);
            continue;
        }
        // Outside the cropped range the curve now holds its end values, whatever its infinity
        // modes were before.
        curve.SetPreInfinity(kInfinityClamp);
        curve.SetPostInfinity(kInfinityClamp);
        if (addLoopFrame)
        {
            // Frames 10 to 20 become 0 to 10 after the crop, so the loop frame is 20 - 10 + 1 =
            // 11, one past the last kept frame.
            curve.AddLoopFrame(last - first + 1, rate);
            // Resolved at compile time, since the continuity call is meant for quaternion curves
            // only and this template also runs on vector and float curves. decay strips the
            // reference from the type of curve; without it the comparison would be false even for
            // rotations.
            if constexpr (std::is_same<typename std::decay<decltype(curve)>::type, AnimationCurveQuat>::value)
                if (rotation)
                    EnsureLastKeyContinuity(curve);
        }
        ++i;
    }
}

// Grows start and end to cover the entries' keys. Callers chain it over several lists, so it must
// not reset either bound.
template<class Entries>
void WidenRange(const Entries& entries, float& start, float& end)
{
    for (const auto& entry : entries)
    {
        const std::pair<float, float> range = entry.curve.GetTimeRange();
        start = std::min(start, range.first);
        end = std::max(end, range.second);
    }
}
} // namespace

// The cached range begins as the empty pair, so the first GetTimeRange computes it.
AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SampleRate(60.0f), m_Compressed(false), m_WrapMode(0),
      m_CachedRangeStart(kInfinity), m_CachedRangeEnd(-kInfinity)
{
}

AnimationClip::~AnimationClip()
{
    // Every state drops its clip pointer before the lists go.
    if (gClipChangedCallback != nullptr)
        gClipChangedCallback(nullptr, m_Users);
    // Unlinks any user the callback left in the list, so that no list node outlives the list it
    // points into.
    while (!m_Users.empty())
        m_Users.front().RemoveFromList();
}

// Loading replaces the curves without going through SetCurve, so the cached range and the users
// have to be brought up to date here.
void AnimationClip::PostLoad(int)
{
    MarkChanged();
}

void AnimationClip::SetClipChangedCallback(ClipChangedCallback* callback)
{
    gClipChangedCallback = callback;
}

std::pair<float, float> AnimationClip::GetTimeRange()
{
    // One bound differing from its marker is enough to count as cached. A computed result cannot
    // look like the marker pair, because the empty case is turned into (0, 1) before it is stored.
    if (m_CachedRangeStart != kInfinity || m_CachedRangeEnd != -kInfinity)
        return std::make_pair(m_CachedRangeStart, m_CachedRangeEnd);
    float start = kInfinity;
    float end = -kInfinity;
    WidenRange(m_RotationCurves, start, end);
    WidenRange(m_PositionCurves, start, end);
    WidenRange(m_ScaleCurves, start, end);
    WidenRange(m_FloatCurves, start, end);
    if (!m_Events.empty())
    {
        // Looking at the first and last event is enough only while m_Events is sorted by time.
        // AddEvent keeps it so; code that changes the list through GetEvents must do the same.
        start = std::min(start, m_Events.front().time);
        end = std::max(end, m_Events.back().time);
    }
    if (start == kInfinity && end == -kInfinity)
    {
        start = 0.0f;
        end = 1.0f;
    }
    m_CachedRangeStart = start;
    m_CachedRangeEnd = end;
    return std::make_pair(start, end);
}

// The range is reset before the callback runs, so a user that asks for GetTimeRange from within it
// gets the new one.
void AnimationClip::MarkChanged()
{
    m_CachedRangeStart = kInfinity;
    m_CachedRangeEnd = -kInfinity;
    if (gClipChangedCallback != nullptr)
        gClipChangedCallback(this, m_Users);
}

void AnimationClip::SetCurve(const std::string& relativePath, int classID, const PPtr<MonoScript>& script,
                             const std::string& propertyName, const AnimationCurve* curve)
{
    // A class ID of -1 marks a type that is no component; nothing is changed or announced.
    if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }
    // The class is tested along with the name, so a property called "localRotation" on another
    // class is an ordinary float curve.
    if (classID == kTransformClassID && Names(kRotation, propertyName))
    {
        SetVectorCurve(*this, m_RotationCurves, kRotation, 4, relativePath, propertyName, curve);
        return;
    }
    if (classID == kTransformClassID && Names(kPosition, propertyName))
    {
        SetVectorCurve(*this, m_PositionCurves, kPosition, 3, relativePath, propertyName, curve);
        return;
    }
    if (classID == kTransformClassID && Names(kScale, propertyName))
    {
        SetVectorCurve(*this, m_ScaleCurves, kScale, 3, relativePath, propertyName, curve);
        return;
    }
    // Class, path, attribute and script together identify a float curve. Two scripts with the same
    // attribute on one path therefore keep separate curves.
    FloatCurves::iterator entry = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& e) {
        return e.classID == classID && e.path == relativePath && e.attribute == propertyName && e.script == script;
    });
    if (curve != nullptr)
    {
        if (entry == m_FloatCurves.end())
        {
            m_FloatCurves.emplace_back();
            // Taken again after emplace_back, which may have moved the list.
            entry = m_FloatCurves.end() - 1;
            entry->path = relativePath;
            entry->attribute = propertyName;
            entry->classID = classID;
            entry->script = script;
        }
        // Replaces the whole curve, unlike the vector lists, where one component is merged into
        // the existing keys.
        entry->curve = *curve;
        MarkChanged();
        return;
    }
    if (entry == m_FloatCurves.end())
        return;
    m_FloatCurves.erase(entry);
    MarkChanged();
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    // The range now comes from the events alone, or is (0, 1) without any.
    MarkChanged();
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // With events at 1, 2 and 2, a new one at 2 goes to index 1, ahead of both equals. An event
    // later than the rest goes to the end.
    Events::iterator position = std::find_if(m_Events.begin(), m_Events.end(),
                                             [&](const AnimationEvent& e) { return !(e.time < event.time); });
    m_Events.insert(position, event);
    MarkChanged();
}

void AnimationClip::EnsureQuaternionContinuity()
{
    // The leading :: selects the free function; a plain call would find this member instead.
    for (QuaternionCurve& entry : m_RotationCurves)
        ::EnsureQuaternionContinuity(entry.curve);
    // Changing signs moves no key in time, so the cached range stays valid and only the callback
    // is needed, not MarkChanged.
    if (gClipChangedCallback != nullptr)
        gClipChangedCallback(this, m_Users);
}

// The two frames may come in either order. Events are not cropped, and the cached range is left as
// it was.
void AnimationClip::CropToFrameRange(int firstFrame, int lastFrame, bool addLoopFrame)
{
    const int first = std::min(firstFrame, lastFrame);
    const int last = std::max(firstFrame, lastFrame);
    CropVectorCurves(m_RotationCurves, first, last, m_SampleRate, addLoopFrame, true);
    CropVectorCurves(m_PositionCurves, first, last, m_SampleRate, addLoopFrame, false);
    CropVectorCurves(m_ScaleCurves, first, last, m_SampleRate, addLoopFrame, false);
    CropVectorCurves(m_FloatCurves, first, last, m_SampleRate, addLoopFrame, false);
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed) const
{
    // One compressed curve per rotation curve, in the same order.
    compressed.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        // Looks at the first key only, which is enough while keys are in time order, and tolerates
        // tiny negative times. The message appears once per call however many curves are affected,
        // and compression goes on regardless.
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            LogMessageString(FormatString("Animation Clip %s contains negative time keys. This may cause your animation "
                                          "to look wrong, as negative time keys are not supported in compressed "
                                          "animation clips!",
                                          GetName()),
                             0, __FILE__, __LINE__, kLogMode, GetInstanceID());
        }
        compressed[i].Compress(m_RotationCurves[i]);
    }
}

void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    // Cleared before the resize so that each entry starts fresh; otherwise a damaged curve could
    // keep keys from an earlier load.
    m_RotationCurves.clear();
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        if (compressed[i].IsConsistent())
        {
            compressed[i].Decompress(m_RotationCurves[i]);
            continue;
        }
        ErrorStringWithInstanceID(FormatString("Animation Clip %s has a damaged compressed rotation curve '%s'; it "
                                               "is read without keys",
                                               GetName(), compressed[i].m_Path.c_str()),
                                  GetInstanceID());
        // Keeps the path, so the entry still names its transform and the list keeps its length.
        m_RotationCurves[i].path = compressed[i].m_Path;
    }
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    std::vector<CompressedAnimationCurve> compressed;
    if (transfer.IsWriting() && m_Compressed)
    {
        QuaternionCurves none;
        CompressRotationCurves(compressed);
        // An empty plain list goes out ahead of the compressed one, so both fields are present in
        // the same order whichever form is used.
        transfer.Transfer(none, "m_RotationCurves", 1);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
        return;
    }
    transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
    transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
    // Both lists are read; only the one m_Compressed names is kept. The
    // writer never fills both, so plain curves beside an empty compressed
    // list (a description for the data builder) are kept and compressed on
    // the next write.
    if (transfer.IsReading() && m_Compressed && !(compressed.empty() && !m_RotationCurves.empty()))
        DecompressRotationCurves(compressed);
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Has to come before the rotation curves: when reading, TransferRotationCurves uses the value
    // just loaded to choose between the lists.
    transfer.Transfer(m_Compressed, "m_Compressed", 16);
    transfer.Align();
    // Rotation curves hold no references; a remap visits only events and scripts.
    if constexpr (!std::is_same<TransferFunction, PPtrRemapTransfer>::value)
        TransferRotationCurves(transfer);
    // These lists are stored plain whatever m_Compressed says; the flag affects rotations only.
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", 1);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", 1);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", 1);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    // Events are taken in stored order without sorting, so the data must already be in time order
    // for GetTimeRange.
    transfer.Transfer(m_Events, "m_Events", 1);
}

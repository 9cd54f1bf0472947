// Bindings of OrrexEngine.GUIUtility, IDList and GUIClip that do more than
// forward: the built-in skin, control IDs over a behaviour's native list,
// and the clip-stack calls that rewrite the managed event.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/gui/ManagedEventRecord.h"
#include "Runtime/Export/gui/ScriptGUIStyles.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/IDList.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <string>

namespace
{
// Instance IDs of the skins by skin mode; only the game skin (0) is filled.
int gSkins[3];
// The store gives the game skin the same instance ID every time, so once it
// answered (or failed to) while ready, asking again would only log again.
bool gGameSkinFetched = false;

// Made once: the look-up runs every GUI pass while the store is not ready.
const std::string& GameSkinName()
{
    static const std::string name("GameSkin/GameSkin.guiskin");
    return name;
}

IDList& ListOf(void* list, const char* call)
{
    if (list == nullptr)
        RaiseNullException("%s accessing GUI state from destroyed monobehaviour", call);
    return *static_cast<IDList*>(list);
}

// The clip operations run on a native copy of the managed event, which may
// move its pointer into the new clip space; the copy is written back.
template<class Operation>
void OnEventCopy(MonoObject* managed, Operation operation)
{
    if (managed == nullptr)
        RaiseNullException("(null)");
    InputEvent copy = ManagedEventRecord(managed);
    operation(copy);
    AssignManagedEventRecord(managed, copy);
}
} // namespace

MonoObject* OrrexEngine_GUIUtility_Internal_LoadSkin(int skinMode, MonoReflectionType*)
{
    if (!gGameSkinFetched && ResolveInstanceID(gSkins[0]) == nullptr)
    {
        DefaultResourceStore& store = GetDefaultResourceStore();
        Object* skin = store.GetResource(ClassID::MonoBehaviour, GameSkinName());
        gSkins[0] = skin != nullptr ? skin->GetInstanceID() : 0;
        gGameSkinFetched = store.IsReady();
    }
    if (skinMode < 0 || skinMode >= int(sizeof(gSkins) / sizeof(gSkins[0])))
        return nullptr;
    MonoBehaviour* skin = PPtr<MonoBehaviour>(gSkins[skinMode]);
    return skin != nullptr ? skin->GetInstance() : nullptr;
}

void OrrexEngine_IDList_ResetIdx(void* list)
{
    ListOf(list, "ResetIDx").ResetIdx();
}

int OrrexEngine_IDList_CalculateNextFromHintList(void* list, int hint)
{
    return ListOf(list, "CalculateNextFromHintList").CalculateNextFromHintList(hint);
}

int OrrexEngine_IDList_Internal_SkipToControlID(void* list, int id)
{
    IDList& ids = ListOf(list, "SkipToControlID");
    ids.SkipToControlID(id);
    return int(ids.GetHints().size());
}

// A new pass begins: styles finalised since the last one are freed here, on
// the main thread.
void OrrexEngine_GUIClip_Begin(MonoObject* evt, int type)
{
    FreeQueuedScriptGUIStyles();
    OnEventCopy(evt, [type](InputEvent& event) { GUIClip::Begin(event, type); });
}

void OrrexEngine_GUIClip_INTERNAL_CALL_Push(MonoObject* evt, int type, Rectf* screenRect, Vector2f* scrollOffset,
                                            Vector2f* renderOffset, MonoBoolean resetOffset)
{
    OnEventCopy(evt, [&](InputEvent& event) {
        GUIClip::Push(event, type, *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
    });
}

void OrrexEngine_GUIClip_Pop(MonoObject* evt, int type)
{
    OnEventCopy(evt, [type](InputEvent& event) { GUIClip::Pop(event, type); });
}

void OrrexEngine_GUIClip_INTERNAL_CALL_SetMatrix(MonoObject* evt, int type, Matrix4x4f* matrix)
{
    OnEventCopy(evt, [&](InputEvent& event) { GUIClip::SetMatrix(event, type, *matrix); });
}

void OrrexEngine_GUIClip_Reapply(MonoObject* evt, int type)
{
    OnEventCopy(evt, [type](InputEvent& event) { GUIClip::Reapply(event, type); });
}

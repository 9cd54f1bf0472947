// Bindings of OrrexEngine.GUIStyle: the native style behind each managed
// style, the copy of the managed settings into it, and measuring and drawing
// through it with a borrowed view of the managed text.
#include "Runtime/Export/gui/GUIStyleArguments.h"
#include "Runtime/Export/gui/ScriptGUIStyles.h"
#include "Runtime/GUIStyle/GUIStyle.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
// Counts the copies that went through: an apply that stops at an incomplete layout does not add to
// it.
std::atomic<size_t> gApplies{0};

// Native styles of finalised managed styles, freed by the main thread.
struct FinalisedStyles
{
    // Guards the queue and the clearing and setting of its flag. The live set is outside it, since
    // one thread alone touches that.
    Mutex mutex;
    // A style waiting here is still in the live set too, until the queue is drained.
    std::vector<GUIStyle*> styles;
    // Set under the lock with each push: every GUI pass looks, few find one.
    std::atomic<bool> pending{false};
    // Every native style made for a managed one and not yet freed (main
    // thread): the runtime's shutdown finalises only unreachable styles, so
    // those a skin or a static still holds are freed from here.
    std::unordered_set<GUIStyle*> live;
};

// Built on the first call. The language makes that initialisation thread-safe, so the main thread
// and the finaliser thread may race to be first.
FinalisedStyles& Finalised()
{
    static FinalisedStyles finalised;
    return finalised;
}

// Turns the address the managed side passes into a reference. The dereference relies on the raise
// not returning for a null address.
GUIStyle& NativeStyle(void* target)
{
    if (target == nullptr)
        RaiseNullException("The GUIStyle has no native style.");
    return *static_cast<GUIStyle*>(target);
}

Texture* ImageOf(MonoObject* image)
{
    return ConvertWrapper<Texture>(image);
}

// Where the settings sit in the managed style, its state records and its
// offset records, looked up by name for the style class the engine assembly
// has now (a reload brings a new class).
struct ManagedStyleLayout
{
    // The class the offsets below were looked up for; null until the first look-up.
    MonoClass* styleClass = nullptr;
    // The offsets may be used only while this is true: after a failed look-up some of them were
    // never filled in.
    bool complete = false;
    // Normal, hover, active, focused, then the same four for the "on" side. The name table in
    // LayoutOf and the pointer table in the apply call must keep this order.
    int states[8];
    // border, padding, margin, overflow: the managed order.
    int offsets[4];
    int font, imagePosition, alignment, wordWrap, textClipping, contentOffset, clipOffset;
    int fixedWidth, fixedHeight, fontSize, fontStyle;
    // These two count from the start of a state record, not of the style; the four sides below
    // likewise count from the start of an offset record.
    int background, textColor;
    int left, right, top, bottom;
};

// Returns false and logs when the class is null or has no such field, leaving both outputs
// untouched. On success fieldClass receives the class of the field's declared type, which is how
// the state and offset records are found without naming their classes.
bool FieldOffset(MonoClass* klass, const char* name, int* offset, MonoClass** fieldClass = nullptr)
{
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    if (field == nullptr)
    {
        ErrorString(std::string("The managed GUI style lacks its field ") + name + "; its settings are not used.");
        return false;
    }
    *offset = int(mono_field_get_offset(field));
    if (fieldClass != nullptr)
        *fieldClass = mono_class_from_mono_type(mono_field_get_type(field));
    return true;
}

// Keeps the layout of one class at a time. The returned reference is to that single entry, so a
// call with a different class overwrites what an earlier caller still holds.
const ManagedStyleLayout& LayoutOf(MonoClass* styleClass)
{
    static ManagedStyleLayout layout;
    // A class whose look-up failed matches here as well, so a missing field is logged once and not
    // on every apply.
    if (layout.styleClass == styleClass)
        return layout;
    // Wipes the offsets and the complete flag of the previous class. The new class is recorded
    // before the look-ups, so that a failure is remembered too.
    layout = ManagedStyleLayout();
    layout.styleClass = styleClass;
    static const char* const kStates[8] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                           "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kOffsets[4] = {"m_Border", "m_Padding", "m_Margin", "m_Overflow"};
    // Each pass of the loops overwrites these, so the last field's type stays and serves for the
    // whole group: the eight state fields must share one record class, and so must the four offset
    // fields.
    MonoClass* stateClass = nullptr;
    MonoClass* offsetClass = nullptr;
    // Once one field is missing, the && skips every later look-up, so a class with several missing
    // fields logs only the first.
    bool found = true;
    for (int i = 0; i < 8; ++i)
        found = found && FieldOffset(styleClass, kStates[i], &layout.states[i], &stateClass);
    for (int i = 0; i < 4; ++i)
        found = found && FieldOffset(styleClass, kOffsets[i], &layout.offsets[i], &offsetClass);
    // The fields of the state and offset records come last because their classes are known only
    // after the two loops above.
    found = found && FieldOffset(styleClass, "m_Font", &layout.font) &&
            FieldOffset(styleClass, "m_ImagePosition", &layout.imagePosition) &&
            FieldOffset(styleClass, "m_Alignment", &layout.alignment) &&
            FieldOffset(styleClass, "m_WordWrap", &layout.wordWrap) &&
            FieldOffset(styleClass, "m_TextClipping", &layout.textClipping) &&
            FieldOffset(styleClass, "m_ContentOffset", &layout.contentOffset) &&
            FieldOffset(styleClass, "m_ClipOffset", &layout.clipOffset) &&
            FieldOffset(styleClass, "m_FixedWidth", &layout.fixedWidth) &&
            FieldOffset(styleClass, "m_FixedHeight", &layout.fixedHeight) &&
            FieldOffset(styleClass, "m_FontSize", &layout.fontSize) &&
            FieldOffset(styleClass, "m_FontStyle", &layout.fontStyle) &&
            FieldOffset(stateClass, "m_Background", &layout.background) &&
            FieldOffset(stateClass, "m_TextColor", &layout.textColor) &&
            FieldOffset(offsetClass, "m_Left", &layout.left) && FieldOffset(offsetClass, "m_Right", &layout.right) &&
            FieldOffset(offsetClass, "m_Top", &layout.top) && FieldOffset(offsetClass, "m_Bottom", &layout.bottom);
    layout.complete = found;
    return layout;
}

// The offset counts from the start of the object, header included, as mono reports it for fields
// of a class. T must be trivially copyable and have the size of the managed field; the copy makes
// no demand on alignment.
template<class T>
T Read(MonoObject* object, int offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(T));
    return value;
}

// 0 stands for no object, so an unset font or background reaches the native style as ID 0.
int InstanceIDOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? GetInstanceIDOfWrapper(wrapper) : 0;
}

// A record the style does not hold reads as a fresh one.
GUIStyleSource::State ReadState(MonoObject* state, const ManagedStyleLayout& layout)
{
    if (state == nullptr)
        return GUIStyleSource::State{0, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)};
    return GUIStyleSource::State{InstanceIDOf(Read<MonoObject*>(state, layout.background)),
                                 Read<ColorRGBAf>(state, layout.textColor)};
}

RectOffset ReadOffset(MonoObject* offset, const ManagedStyleLayout& layout)
{
    RectOffset result;
    if (offset == nullptr)
        return result;
    result.left = Read<int>(offset, layout.left);
    result.right = Read<int>(offset, layout.right);
    result.top = Read<int>(offset, layout.top);
    result.bottom = Read<int>(offset, layout.bottom);
    return result;
}
} // namespace

// Takes the whole queue under the lock and frees it after the lock is released, so a finaliser
// that wants to queue a style never waits for the frees.
void FreeQueuedScriptGUIStyles()
{
    FinalisedStyles& finalised = Finalised();
    // A style pushed just after this look is not lost: its flag stays set and the next call finds
    // it.
    if (!finalised.pending.load(std::memory_order_acquire))
        return;
    std::vector<GUIStyle*> styles;
    {
        MutexAutoLock lock(finalised.mutex);
        styles.swap(finalised.styles);
        // Cleared under the same lock as the swap. A push comes either before both, and is taken
        // now, or after both, and sets the flag again.
        finalised.pending.store(false, std::memory_order_relaxed);
    }
    for (GUIStyle* style : styles)
    {
        // Leaves the live set before it is freed, so that the final clean-up cannot free it a
        // second time.
        finalised.live.erase(style);
        GUIStyle::Cleanup(style);
    }
}

namespace
{
// After the runtime's clean-up no managed style is left to use its native one.
void FreeAllScriptGUIStyles()
{
    // Has to come first, because queued styles are still in the live set. With three live styles,
    // one of them queued, this frees one and the loop below the other two.
    FreeQueuedScriptGUIStyles();
    FinalisedStyles& finalised = Finalised();
    for (GUIStyle* style : finalised.live)
        GUIStyle::Cleanup(style);
    // Drops the dangling pointers, so the count reads zero and another run would free nothing.
    finalised.live.clear();
}
} // namespace

void InstallScriptGUIStyleCleanup()
{
    AddManagedRuntimeCleanupStep(&FreeAllScriptGUIStyles);
}

size_t CountLiveScriptGUIStyles()
{
    return Finalised().live.size();
}

size_t CountScriptGUIStyleApplies()
{
    return gApplies;
}

// The managed object keeps the native address, and the live set remembers it for shutdown. The set
// has no lock, so this must run on the main thread.
void OrrexEngine_GUIStyle_Init(MonoObject* self)
{
    GUIStyle* style = GUIStyle::Init();
    SetRecordPtrOfWrapper(self, style);
    Finalised().live.insert(style);
}

// Runs on the finaliser thread: the native style waits for the main thread.
void OrrexEngine_GUIStyle_Cleanup(MonoObject* self)
{
    GUIStyle* style = static_cast<GUIStyle*>(GetRecordPtrOfWrapper(self));
    // Null when no native style was made or when an earlier clean-up already took it.
    if (style == nullptr)
        return;
    // Cleared before the style is queued, so a second clean-up of the same object returns above
    // and the style cannot be queued, and freed, twice.
    SetRecordPtrOfWrapper(self, nullptr);
    FinalisedStyles& finalised = Finalised();
    MutexAutoLock lock(finalised.mutex);
    finalised.styles.push_back(style);
    // Set after the push and still under the lock; the live set is left alone here, because it
    // belongs to the main thread.
    finalised.pending.store(true, std::memory_order_release);
}

// Gathers all managed settings into one plain record and hands that over in a single call. A style
// without a native one raises before anything is read.
void OrrexEngine_GUIStyle_Internal_ApplyToCache(MonoObject* self)
{
    GUIStyle& style = NativeStyle(GetRecordPtrOfWrapper(self));
    const ManagedStyleLayout& layout = LayoutOf(mono_object_get_class(self));
    // The native style then keeps whatever settings it had.
    if (!layout.complete)
        return;
    GUIStyleSource source;
    // Same order as the state names in LayoutOf: index 4 is onNormal here and m_OnNormal there.
    GUIStyleSource::State* states[8] = {&source.normal,   &source.hover,   &source.active,   &source.focused,
                                        &source.onNormal, &source.onHover, &source.onActive, &source.onFocused};
    for (int i = 0; i < 8; ++i)
        *states[i] = ReadState(Read<MonoObject*>(self, layout.states[i]), layout);
    source.border = ReadOffset(Read<MonoObject*>(self, layout.offsets[0]), layout);
    source.padding = ReadOffset(Read<MonoObject*>(self, layout.offsets[1]), layout);
    source.margin = ReadOffset(Read<MonoObject*>(self, layout.offsets[2]), layout);
    source.overflow = ReadOffset(Read<MonoObject*>(self, layout.offsets[3]), layout);
    source.font = InstanceIDOf(Read<MonoObject*>(self, layout.font));
    source.imagePosition = Read<int>(self, layout.imagePosition);
    source.alignment = Read<int>(self, layout.alignment);
    // A managed bool is a single byte; reading it as an int would take in the bytes beside it.
    source.wordWrap = Read<MonoBoolean>(self, layout.wordWrap) != 0;
    source.textClipping = Read<int>(self, layout.textClipping);
    source.contentOffset = Read<Vector2f>(self, layout.contentOffset);
    source.clipOffset = Read<Vector2f>(self, layout.clipOffset);
    source.fixedWidth = Read<float>(self, layout.fixedWidth);
    source.fixedHeight = Read<float>(self, layout.fixedHeight);
    source.fontSize = Read<int>(self, layout.fontSize);
    source.fontStyle = Read<int>(self, layout.fontStyle);
    style.ApplyToCache(source);
    ++gApplies;
}

float OrrexEngine_GUIStyle_Internal_GetLineHeight(void* target)
{
    return NativeStyle(target).GetLineHeight();
}

// The borrowed text is a temporary that lives to the end of the statement, so nothing may hold on
// to it after the measuring call; the calls below follow the same pattern.
void OrrexEngine_GUIStyle_Internal_CalcSize(void* target, MonoString* text, MonoObject* image, Vector2f* ret)
{
    *ret = NativeStyle(target).CalcSize(UTF16String(text), ImageOf(image));
}

float OrrexEngine_GUIStyle_Internal_CalcHeight(void* target, MonoString* text, MonoObject* image, float width)
{
    return NativeStyle(target).CalcHeight(UTF16String(text), ImageOf(image), width);
}

void OrrexEngine_GUIStyle_Internal_CalcMinMaxWidth(void* target, MonoString* text, MonoObject* image, float* minWidth,
                                                   float* maxWidth)
{
    NativeStyle(target).CalcMinMaxWidth(UTF16String(text), ImageOf(image), minWidth, maxWidth);
}

// From a pixel position to an index in the text; the next binding goes the other way. Both records
// arrive by address and are read unchecked, so neither may be null.
int OrrexEngine_GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(void* target, Rectf* position, MonoString* text,
                                                                     MonoObject* image, Vector2f* cursorPixelPosition)
{
    return NativeStyle(target).GetCursorStringIndex(*position, UTF16String(text), ImageOf(image), *cursorPixelPosition);
}

void OrrexEngine_GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, Rectf* position, MonoString* text,
                                                                        MonoObject* image, int cursorStringIndex,
                                                                        Vector2f* ret)
{
    *ret = NativeStyle(target).GetCursorPixelPosition(*position, UTF16String(text), ImageOf(image), cursorStringIndex);
}

// The style comes inside the record here, not as a first parameter, and its null check is the
// same. Each flag counts as set for any non-zero byte.
void OrrexEngine_GUIStyle_Internal_Draw(GUIStyleDrawArguments* arguments, MonoString* text, MonoBoolean isHover,
                                        MonoBoolean isActive, MonoBoolean on, MonoBoolean hasKeyboardFocus)
{
    NativeStyle(arguments->style)
        .Draw(arguments->position, UTF16String(text), ImageOf(arguments->image), isHover != 0, isActive != 0, on != 0,
              hasKeyboardFocus != 0);
}

// Its record starts with the style and then the image, the reverse of the plain draw record, so
// the two cannot stand in for each other.
void OrrexEngine_GUIStyle_Internal_DrawWithTextSelection(GUIStyleSelectionDrawArguments* arguments, MonoString* text,
                                                         MonoBoolean isHover, MonoBoolean isActive, MonoBoolean on,
                                                         MonoBoolean hasKeyboardFocus,
                                                         MonoBoolean drawSelectionAsComposition)
{
    NativeStyle(arguments->style)
        .DrawWithTextSelection(arguments->position, UTF16String(text), ImageOf(arguments->image), isHover != 0,
                               isActive != 0, on != 0, hasKeyboardFocus != 0, drawSelectionAsComposition != 0,
                               arguments->firstSelectedCharacter, arguments->lastSelectedCharacter,
                               arguments->cursorColor, arguments->selectionColor);
}

void OrrexEngine_GUIStyle_INTERNAL_CALL_Internal_DrawCursor(void* target, Rectf* position, MonoString* text,
                                                            MonoObject* image, int pos, ColorRGBAf* cursorColor)
{
    NativeStyle(target).DrawCursor(*position, UTF16String(text), ImageOf(image), pos, *cursorColor);
}

/*
 * Native side of the GUI test fixtures: managed test scripts call these functions to feed in
 * events and composition text and to read back what the native GUI state and styles hold.
 * RegisterGUIFixtureBindings ties each function to its managed name and has to run before a script
 * calls one of them. The style readers go through NativeStyleOf, which turns the managed wrapper
 * into its native style. Unusable arguments or a missing manager are reported to the script as
 * exceptions.
 */
#include "GUIFixtures.h"

#include "Runtime/Export/gui/ManagedEventRecord.h"
#include "Runtime/Export/gui/ScriptGUIStyles.h"
#include "Runtime/GUIManager/GUIManager.h"
#include "Runtime/GUIStyle/GUIStyle.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// Dispatched with the next frame's GUI events, as input is.
void QueueEvent(MonoObject* event)
{
    // Both are checked before GetGUIManager is used. The raise doesn't come back here, so the call
    // below runs only with an event and a manager.
    if (event == nullptr || GetGUIManagerPtr() == nullptr)
        RaiseOrrexException("GUIFixtures.QueueEvent needs an event and the GUI manager");
    GetGUIManager().QueueEvent(ManagedEventRecord(event));
}

int LiveNativeStyles()
{
    return int(CountLiveScriptGUIStyles());
}

int StyleApplies()
{
    return int(CountScriptGUIStyleApplies());
}

// 0 the tint, 1 the background tint, 2 the content tint.
void NativeTint(int which, ColorRGBAf* color)
{
    *color = which == 0 ? GetGUIColor() : which == 1 ? GetGUIBackgroundColor() : GetGUIContentColor();
}

// Returns MonoBoolean because that is the type mono's internal calls use for a managed bool.
MonoBoolean NativeEnabled()
{
    return GetGUIEnabled();
}

GUIStyle& NativeStyleOf(MonoObject* style)
{
    // A null wrapper and a wrapper without a native style end in the same exception, so callers
    // can use the reference without a check of their own.
    void* native = style != nullptr ? GetRecordPtrOfWrapper(style) : nullptr;
    if (native == nullptr)
        RaiseOrrexException("the style has no native style");
    return *static_cast<GUIStyle*>(native);
}

// 0 normal .. 7 onFocused, in the managed order.
int NativeStyleBackground(MonoObject* style, int state)
{
    const GUIStyle& native = NativeStyleOf(style);
    const GUIStyleState* states[8] = {&native.m_Normal,   &native.m_Hover,   &native.m_Active,   &native.m_Focused,
                                      &native.m_OnNormal, &native.m_OnHover, &native.m_OnActive, &native.m_OnFocused};
    // The range is tested before the table is read. State 5 gives the onHover background, while -1
    // or 8 gives 0 instead of an exception.
    return state >= 0 && state < 8 ? states[state]->m_Background.GetInstanceID() : 0;
}

std::string OffsetText(const RectOffset& offset)
{
    // Left and right come before top and bottom, so offsets of left 1, right 2, top 3 and bottom 4
    // read "1,2,3,4".
    return FormatString("%d,%d,%d,%d", offset.left, offset.right, offset.top, offset.bottom);
}

// The native style's settings as one line.
MonoString* NativeStyleSettings(MonoObject* style)
{
    const GUIStyle& s = NativeStyleOf(style);
    const ColorRGBAf& text = s.m_Normal.m_TextColor;
    // The strings from OffsetText are temporaries that live until the end of this whole statement,
    // so their c_str pointers stay valid while the line is formatted.
    return NewManagedString(
        FormatString("text %g,%g,%g,%g border %s padding %s margin %s overflow %s alignment %d wordWrap %d "
                     "clipping %d image %d contentOffset %g,%g fixed %g,%g font %d",
                     text.r, text.g, text.b, text.a, OffsetText(s.m_Border).c_str(), OffsetText(s.m_Padding).c_str(),
                     OffsetText(s.m_Margin).c_str(), OffsetText(s.m_Overflow).c_str(), s.m_Alignment,
                     s.m_WordWrap ? 1 : 0, s.m_TextClipping, s.m_ImagePosition, s.m_ContentOffset.x,
                     s.m_ContentOffset.y, s.m_FixedWidth, s.m_FixedHeight, s.m_Font.GetInstanceID())
            .c_str());
}

// What the input method composes, as the platform would hand it over.
void SetCompositionString(MonoString* text)
{
    if (GetInputManagerPtr() == nullptr)
        RaiseOrrexException("GUIFixtures.SetCompositionString needs the input manager");
    GetInputManagerPtr()->SetCompositionString(ManagedStringToUtf8(text));
}
} // namespace

void RegisterGUIFixtureBindings()
{
    // The name is the managed namespace, class and method, and must match the managed declaration
    // exactly for mono to find the function.
    RegisterInternalCall("OrrexTesting.GUIFixtures::QueueEvent", BindingEntry<&QueueEvent>());
    RegisterInternalCall("OrrexTesting.GUIFixtures::LiveNativeStyles", BindingEntry<&LiveNativeStyles>());
    RegisterInternalCall("OrrexTesting.GUIFixtures::StyleApplies", BindingEntry<&StyleApplies>());
    RegisterInternalCall("OrrexTesting.GUIFixtures::NativeTint", BindingEntry<&NativeTint>());
    RegisterInternalCall("OrrexTesting.GUIFixtures::NativeEnabled", BindingEntry<&NativeEnabled>());
    RegisterInternalCall("OrrexTesting.GUIFixtures::NativeStyleBackground", BindingEntry<&NativeStyleBackground>());
    RegisterInternalCall("OrrexTesting.GUIFixtures::NativeStyleSettings", BindingEntry<&NativeStyleSettings>());
    RegisterInternalCall("OrrexTesting.GUIFixtures::SetCompositionString", BindingEntry<&SetCompositionString>());
}

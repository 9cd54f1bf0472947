/*
 * Turns the system screens that are up into plain strings for managed tests. ScreensUp lays out
 * each screen's content again and writes one line per control, and ScreensArea reports the area
 * used for that layout, so a test can relate the two.
 */
#include "SystemScreenFixtures.h"

#include "Platform/uikit/SystemScreenDrawing.h"
#include "Platform/uikit/SystemScreenLayout.h"
#include "Platform/uikit/SystemScreenStack.h"
#include "Runtime/Core/Utilities/StringOperations.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <string>
#include <vector>

namespace
{
// Buttons and pictures can appear several times on a screen, so their number becomes part of the
// name: a tap with number 2 reads "Button 2".
std::string ControlName(const SystemScreenTap& tap)
{
    switch (tap.answer)
    {
    case kSystemScreenAlertButton:
        return "Button " + std::to_string(tap.number);
    case kSystemScreenPicture:
        return "Picture " + std::to_string(tap.number);
    case kSystemScreenCancel:
        return "Cancel";
    case kSystemScreenSend:
        return "Send";
    case kSystemScreenDone:
        return "Done";
    case kSystemScreenOpen:
        return "Open";
    }
    // Reached only by a value outside the cases above.
    return "?";
}

// One line per screen up, bottom first, "KIND", followed by one line per
// control of it, "KIND|CONTROL|X|Y|WIDTH|HEIGHT" in points from the top
// left of the screen's area, the controls in the layout's order.
MonoArray* ScreensUp()
{
    const CGSize area = SystemScreenArea(nullptr);
    std::vector<std::string> lines;
    for (const SystemScreen& screen : SystemScreensUp())
    {
        const std::string kind = SystemScreenKindName(screen.content.kind);
        lines.push_back(kind);
        for (const SystemScreenControl& control : LayoutSystemScreen(screen.content, area).controls)
        {
            // %g drops trailing zeros, so a width of 44.0 is written as 44 and 0.5 stays 0.5.
            lines.push_back(FormatString("%s|%s|%g|%g|%g|%g", kind.c_str(), ControlName(control.tap).c_str(),
                                         double(control.frame.origin.x), double(control.frame.origin.y),
                                         double(control.frame.size.width), double(control.frame.size.height)));
        }
    }
    // Made after the lines are gathered because a managed array has a fixed length. With no screen
    // up the result is an empty array, not null.
    MonoArray* result = mono_array_new(mono_domain_get(), mono_get_string_class(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        mono_array_setref(result, i, NewManagedString(lines[i].c_str()));
    return result;
}

// The points the screens lay out in: width and height.
void ScreensArea(float* width, float* height)
{
    const CGSize area = SystemScreenArea(nullptr);
    *width = float(area.width);
    *height = float(area.height);
}
} // namespace

void RegisterSystemScreenFixtureBindings()
{
    RegisterInternalCall("OrrexTesting.SystemScreenFixtures::ScreensUp", BindingEntry<&ScreensUp>());
    RegisterInternalCall("OrrexTesting.SystemScreenFixtures::ScreensArea", BindingEntry<&ScreensArea>());
}

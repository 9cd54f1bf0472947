/*
 * Carries out scripted input lines that act on the simulated alert, photo picker, mail composer
 * and store page. ServeScreenLine first asks whether the matching screen is up, then calls that
 * screen's own function and logs what could not be done. SimulatedScreenSink wraps it as a
 * callback for the scripted input, and ClearSimulatedScreens resets all four kinds of screen.
 */
#include "Platform/uikit/SimulatedScreens.h"

#include "Platform/uikit/MFMailComposeViewController.h"
#include "Platform/uikit/SKStoreProductViewController.h"
#include "Platform/uikit/UIAlertView.h"
#include "Platform/uikit/UIImagePickerController.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// Wording for the log messages only. The return after the switch covers a value outside the
// enumeration.
const char* LineName(ScriptedScreenLine::Action action)
{
    switch (action)
    {
    case ScriptedScreenLine::kAlertButton: return "alert button";
    case ScriptedScreenLine::kPhotoPick: return "photo pick";
    case ScriptedScreenLine::kPhotoCancel: return "photo cancel";
    case ScriptedScreenLine::kMailClose: return "mail close";
    case ScriptedScreenLine::kStoreFinish: return "store finish";
    }
    return "";
}

// Picking and cancelling both need the same picker. A new action without a case here counts as not
// up, so its lines would only ever give the warning.
bool IsScreenUp(ScriptedScreenLine::Action action)
{
    switch (action)
    {
    case ScriptedScreenLine::kAlertButton: return IsAlertViewOnScreen();
    case ScriptedScreenLine::kPhotoPick:
    case ScriptedScreenLine::kPhotoCancel: return IsImagePickerOnScreen();
    case ScriptedScreenLine::kMailClose: return IsMailComposerOnScreen();
    case ScriptedScreenLine::kStoreFinish: return IsStoreProductPageOnScreen();
    }
    return false;
}
} // namespace

void ServeScreenLine(const ScriptedScreenLine& screen, int line)
{
    // The file cannot know whether the screen will be up when its line comes.
    if (!IsScreenUp(screen.action))
    {
        WarningString(FormatString("Scripted input line %d: %s ignored: no such screen is up", line,
                                   LineName(screen.action)));
        return;
    }
    std::string error;
    // Starts as true because cancelling, closing and finishing report no result; only the button
    // and the picture, chosen by number, can be refused with a reason in error.
    bool served = true;
    switch (screen.action)
    {
    case ScriptedScreenLine::kAlertButton: served = TapAlertViewButton(screen.number, &error); break;
    case ScriptedScreenLine::kPhotoPick: served = PickImagePickerPicture(screen.number, &error); break;
    case ScriptedScreenLine::kPhotoCancel: CancelImagePicker(); break;
    case ScriptedScreenLine::kMailClose: CloseMailComposer(); break;
    case ScriptedScreenLine::kStoreFinish: FinishStoreProductPage(); break;
    }
    if (!served)
        ErrorString(FormatString("Scripted input line %d: %s; line skipped: %s %d", line, error.c_str(),
                                 LineName(screen.action), screen.number));
}

ScriptedScreenSink SimulatedScreenSink()
{
    ScriptedScreenSink sink;
    // A free function with no state behind it, so the pointer stays valid after this local sink is
    // returned.
    sink.serve = &ServeScreenLine;
    return sink;
}

void ClearSimulatedScreens()
{
    // Each kind of screen keeps its own state, so a new kind needs its own call here or it would
    // stay up into the next run.
    ClearAlertViews();
    ClearImagePickers();
    ClearMailComposers();
    ClearStoreProductPages();
}

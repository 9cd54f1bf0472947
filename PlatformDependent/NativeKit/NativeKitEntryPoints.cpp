/*
 * Pairs the name of each entry point with its address in a constant table and hands that table to
 * the runtime's static-symbol registration. Taking the addresses makes the linker require the
 * listed functions, so a program that links this code needs their definitions too. The compiler
 * does not compare a name with the function beside it, so a rename must change both halves of the
 * row.
 */
#include "PlatformDependent/NativeKit/NativeKit.h"
#include "PlatformDependent/NativeKit/NativeKitEntryPoints.h"

#include "Runtime/Mono/StaticSymbols.h"

namespace
{
// A template, because the entry points differ in signature; each signature gets its own instance
// and all give the same pointer type.
template <typename Function>
void* Address(Function* function)
{
    // Function pointers do not convert to void* implicitly or through static_cast, so this cast is
    // needed.
    return reinterpret_cast<void*>(function);
}

// Has static storage, so the rows outlive the registration call. A function declared in the header
// but given no row is not registered here.
const StaticSymbol kNativeKitEntryPoints[] = {
    {"OrrexNativeKitIsDevice", Address(&OrrexNativeKitIsDevice)},
    {"OrrexNativeKitIsMailAvailable", Address(&OrrexNativeKitIsMailAvailable)},
    {"OrrexNativeKitShowMailComposer", Address(&OrrexNativeKitShowMailComposer)},
    {"OrrexNativeKitShowAlert", Address(&OrrexNativeKitShowAlert)},
    {"OrrexNativeKitPromptForPhoto", Address(&OrrexNativeKitPromptForPhoto)},
    {"OrrexNativeKitResizeImage", Address(&OrrexNativeKitResizeImage)},
    {"OrrexNativeKitLoadProduct", Address(&OrrexNativeKitLoadProduct)},
    {"OrrexNativeKitShowProduct", Address(&OrrexNativeKitShowProduct)},
    {"OrrexNativeKitRootView", Address(&OrrexNativeKitRootView)},
    {"OrrexNativeKitCreateView", Address(&OrrexNativeKitCreateView)},
    {"OrrexNativeKitGetViewRect", Address(&OrrexNativeKitGetViewRect)},
    {"OrrexNativeKitSetViewFrame", Address(&OrrexNativeKitSetViewFrame)},
    {"OrrexNativeKitGetSuperview", Address(&OrrexNativeKitGetSuperview)},
    {"OrrexNativeKitGetSubviewCount", Address(&OrrexNativeKitGetSubviewCount)},
    {"OrrexNativeKitGetSubview", Address(&OrrexNativeKitGetSubview)},
    {"OrrexNativeKitAddSubview", Address(&OrrexNativeKitAddSubview)},
    {"OrrexNativeKitRemoveFromSuperview", Address(&OrrexNativeKitRemoveFromSuperview)},
    {"OrrexNativeKitGetHidden", Address(&OrrexNativeKitGetHidden)},
    {"OrrexNativeKitSetHidden", Address(&OrrexNativeKitSetHidden)},
    {"OrrexNativeKitWebViewLoad", Address(&OrrexNativeKitWebViewLoad)},
    {"OrrexNativeKitWebViewGo", Address(&OrrexNativeKitWebViewGo)},
    {"OrrexNativeKitWebViewCan", Address(&OrrexNativeKitWebViewCan)},
    {"OrrexNativeKitWebViewUrl", Address(&OrrexNativeKitWebViewUrl)},
};
} // namespace

void RegisterNativeKitEntryPoints()
{
    // The row count comes from the array's size, so an added row needs no other edit.
    RegisterStaticSymbols(kNativeKitEntryPoints, int(sizeof(kNativeKitEntryPoints) / sizeof(kNativeKitEntryPoints[0])));
}

// Bindings of OrrexEngine.ADBannerView and ADInterstitialAd. An ad object
// holds its record in its first field; without one (destroyed) it reads
// false, 0, (0, 0) or null and ignores the rest. A record whose object is
// never finalised goes at the runtime's clean-up.
#include "Runtime/Export/device/DeviceHandles.h"

#include "PlatformDependent/iPhonePlayer/iPhoneAds.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedOwnedNatives.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <vector>

namespace
{
// Null for a null self as well as for a destroyed object, because HandleOf tests self before it
// reads the field. The callers below therefore need just one null test.
iPhoneADBannerView* BannerOf(MonoObject* self)
{
    return HandleOf<iPhoneADBannerView>(self);
}

iPhoneADInterstitialAd* AdOf(MonoObject* self)
{
    return HandleOf<iPhoneADInterstitialAd>(self);
}

// Value follows the rule of mono_field_set_value: the address of the data for a value-type field,
// the object pointer itself for a reference field. A name the class lacks is skipped without a
// message, so renaming a managed field leaves it at its default.
void SetField(MonoObject* object, const char* name, void* value)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
    if (field != nullptr)
        mono_field_set_value(object, field, value);
}

// A new managed ADError with its fields set by name; null for none.
MonoObject* NewADError(const iPhoneADError* error)
{
    if (error == nullptr)
        return nullptr;
    // Looked up by name on each call; without the class the error is dropped and the script reads
    // null, as if there were none.
    MonoClass* klass = GetMonoManager().FindEngineClassByName("ADError");
    if (klass == nullptr)
        return nullptr;
    // mono_object_new zeroes the object and runs no constructor, so a field that SetField fails to
    // find stays 0 or null.
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    // Copied to a local int because the field is written from an address, and m_Code must be a
    // 32-bit field to match it.
    int code = error->code;
    SetField(object, "m_Code", &code);
    // A string is a reference, so its pointer goes in directly, without the & that the code above
    // needs.
    SetField(object, "m_Description", ManagedStringFromStdString(error->description));
    SetField(object, "m_Reason", ManagedStringFromStdString(error->reason));
    return object;
}
} // namespace

// The record is made first, then stored where BannerOf looks for it, then tracked so that the
// runtime's clean-up can release it if Destroy never runs. The release function given here is the
// same one DestroyHandle passes on; keep the two alike.
void OrrexEngine_ADBannerView_InitWrapper(MonoObject* self)
{
    iPhoneADBannerView* banner = BannerInitWrapper();
    SetRecordPtrOfWrapper(self, banner);
    TrackManagedOwnedNative(banner, &ReleaseOwned<iPhoneADBannerView, &BannerDestroy>);
}

// Clears the handle now and leaves the banner's release to the main run loop. A second call finds
// no record and returns, so an explicit Destroy followed by the finaliser releases once.
void OrrexEngine_ADBannerView_Destroy(MonoObject* self)
{
    DestroyHandle<iPhoneADBannerView, &BannerDestroy>(self);
}

MonoBoolean OrrexEngine_ADBannerView_get_loaded(MonoObject* self)
{
    const iPhoneADBannerView* banner = BannerOf(self);
    // The null test must stay on the left: && stops there, so the getter is not called without a
    // banner.
    return banner != nullptr && BannerGetLoaded(banner);
}

MonoBoolean OrrexEngine_ADBannerView_get_visible(MonoObject* self)
{
    const iPhoneADBannerView* banner = BannerOf(self);
    return banner != nullptr && BannerGetVisible(banner);
}

MonoBoolean OrrexEngine_ADBannerView_get_actionInProgress(MonoObject* self)
{
    const iPhoneADBannerView* banner = BannerOf(self);
    return banner != nullptr && BannerGetActionInProgress(banner);
}

void OrrexEngine_ADBannerView_Show(MonoObject* self)
{
    if (iPhoneADBannerView* banner = BannerOf(self))
        BannerShow(banner);
}

void OrrexEngine_ADBannerView_Hide(MonoObject* self)
{
    if (iPhoneADBannerView* banner = BannerOf(self))
        BannerHide(banner);
}

void OrrexEngine_ADBannerView_CancelAction(MonoObject* self)
{
    if (iPhoneADBannerView* banner = BannerOf(self))
        BannerCancelAction(banner);
}

int OrrexEngine_ADBannerView_get_autoPosition(MonoObject* self)
{
    const iPhoneADBannerView* banner = BannerOf(self);
    // Without a record the script gets the None constant, a value of the same set the setter
    // accepts as a plain int.
    return banner != nullptr ? BannerGetAutoPosition(banner) : kADBannerPositionNone;
}

void OrrexEngine_ADBannerView_set_autoPosition(MonoObject* self, int value)
{
    if (iPhoneADBannerView* banner = BannerOf(self))
        BannerSetAutoPosition(banner, value);
}

// The vector comes back through the pointer, not as a return value, and is written on both paths,
// so the caller does not read an unset one after Destroy.
void OrrexEngine_ADBannerView_INTERNAL_get_position(MonoObject* self, Vector2f* value)
{
    const iPhoneADBannerView* banner = BannerOf(self);
    const CGPoint position = banner != nullptr ? BannerGetPosition(banner) : CGPoint{0.0f, 0.0f};
    *value = Vector2f(position.x, position.y);
}

void OrrexEngine_ADBannerView_INTERNAL_set_position(MonoObject* self, Vector2f* value)
{
    // The pointer is read just when a banner exists; after Destroy the new position is dropped.
    if (iPhoneADBannerView* banner = BannerOf(self))
        BannerSetPosition(banner, CGPoint{value->x, value->y});
}

MonoBoolean OrrexEngine_ADBannerView_get_autoSize(MonoObject* self)
{
    const iPhoneADBannerView* banner = BannerOf(self);
    return banner != nullptr && BannerGetAutoSize(banner);
}

void OrrexEngine_ADBannerView_set_autoSize(MonoObject* self, MonoBoolean value)
{
    // MonoBoolean is an integer type, so != 0 turns any non-zero value into a proper true.
    if (iPhoneADBannerView* banner = BannerOf(self))
        BannerSetAutoSize(banner, value != 0);
}

int OrrexEngine_ADBannerView_get_currentSizeIdentifier(MonoObject* self)
{
    const iPhoneADBannerView* banner = BannerOf(self);
    return banner != nullptr ? BannerGetCurrentSizeIdentifier(banner) : kADSizeIdentifierNone;
}

void OrrexEngine_ADBannerView_set_currentSizeIdentifier(MonoObject* self, int value)
{
    if (iPhoneADBannerView* banner = BannerOf(self))
        BannerSetCurrentSizeIdentifier(banner, value);
}

// Builds a fresh managed array on each call, so a script that changes the elements must assign the
// array back through the setter. A destroyed banner gives an array of length 0, not null.
MonoArray* OrrexEngine_ADBannerView_get_requiredSizeIdentifiers(MonoObject* self)
{
    const iPhoneADBannerView* banner = BannerOf(self);
    const std::vector<int> codes = banner != nullptr ? BannerGetRequiredSizeIdentifiers(banner) : std::vector<int>();
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetMonoManager().FindEngineClassByName("ADSizeIdentifier"), codes.size());
    // Elements are written with a stride of int32_t, which holds as long as ADSizeIdentifier keeps
    // a 32-bit underlying type.
    for (size_t i = 0; i < codes.size(); ++i)
        mono_array_set(array, int32_t, i, codes[i]);
    return array;
}

// A null array is the empty set.
void OrrexEngine_ADBannerView_set_requiredSizeIdentifiers(MonoObject* self, MonoArray* value)
{
    iPhoneADBannerView* banner = BannerOf(self);
    if (banner == nullptr)
        return;
    // The length is 0 for a null array, so the loop below does not touch value and the banner
    // receives an empty vector. An array of two identifiers gives two codes in the same order.
    std::vector<int> codes(GetMonoArrayLengthSafe(value));
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = mono_array_get(value, int32_t, i);
    BannerSetRequiredSizeIdentifiers(banner, codes);
}

// Takes no object, so the answer depends on the identifier alone and is available without a live
// banner.
Vector2f OrrexEngine_ADBannerView_GetSizeFromSizeIdentifier(int identifier)
{
    const CGSize size = BannerGetSizeFromSizeIdentifier(identifier);
    return Vector2f(size.width, size.height);
}

// Null has two meanings here: the object has no record, or the banner has no error to report. A
// script cannot tell them apart from this value.
MonoObject* OrrexEngine_ADBannerView_get_error(MonoObject* self)
{
    const iPhoneADBannerView* banner = BannerOf(self);
    return banner != nullptr ? NewADError(BannerGetError(banner)) : nullptr;
}

// Same order as for the banner: make, store, track. The tracked release ends in
// InterstitialDestroy, as Destroy below does.
void OrrexEngine_ADInterstitialAd_InitWrapper(MonoObject* self)
{
    iPhoneADInterstitialAd* ad = InterstitialInitWrapper();
    SetRecordPtrOfWrapper(self, ad);
    TrackManagedOwnedNative(ad, &ReleaseOwned<iPhoneADInterstitialAd, &InterstitialDestroy>);
}

void OrrexEngine_ADInterstitialAd_Destroy(MonoObject* self)
{
    DestroyHandle<iPhoneADInterstitialAd, &InterstitialDestroy>(self);
}

MonoBoolean OrrexEngine_ADInterstitialAd_get_loaded(MonoObject* self)
{
    const iPhoneADInterstitialAd* ad = AdOf(self);
    return ad != nullptr && InterstitialGetLoaded(ad);
}

MonoBoolean OrrexEngine_ADInterstitialAd_get_visible(MonoObject* self)
{
    const iPhoneADInterstitialAd* ad = AdOf(self);
    return ad != nullptr && InterstitialGetVisible(ad);
}

MonoBoolean OrrexEngine_ADInterstitialAd_get_actionInProgress(MonoObject* self)
{
    const iPhoneADInterstitialAd* ad = AdOf(self);
    return ad != nullptr && InterstitialGetActionInProgress(ad);
}

void OrrexEngine_ADInterstitialAd_Present(MonoObject* self)
{
    // The declaration in the condition limits ad to the branch where it is not null; presenting a
    // destroyed ad does nothing and raises nothing.
    if (iPhoneADInterstitialAd* ad = AdOf(self))
        InterstitialPresent(ad);
}

void OrrexEngine_ADInterstitialAd_CancelAction(MonoObject* self)
{
    if (iPhoneADInterstitialAd* ad = AdOf(self))
        InterstitialCancelAction(ad);
}

MonoObject* OrrexEngine_ADInterstitialAd_get_error(MonoObject* self)
{
    const iPhoneADInterstitialAd* ad = AdOf(self);
    // Each read makes a new ADError, so two reads of one error give two distinct managed objects.
    return ad != nullptr ? NewADError(InterstitialGetError(ad)) : nullptr;
}

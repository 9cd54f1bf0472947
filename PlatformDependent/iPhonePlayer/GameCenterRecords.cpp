// The records handed to managed code, written field by field, and the
// textures made from platform images.
#include "PlatformDependent/iPhonePlayer/GameCenterInternal.h"

#include "Runtime/Texture/ImageDecoding.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstdio>
#include <ctime>

namespace
{
// Used for both width and height, so the placeholder is square.
const int kPlaceholderSize = 76;

// Null while there is no MonoManager. The record class getters below then return a null class,
// which NewGameCenterRecord and NewGameCenterRecordArray answer with null.
const CommonScriptingClasses* Common()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// Looks the field up by name on the record's own class, so one set of setters serves every record
// type. Null tells the setter to write nothing.
MonoClassField* Field(MonoObject* record, const char* name)
{
    // NewGameCenterRecord gives null without a class or a domain. Accepting that here lets callers
    // fill its result unchecked, and without a log line per field.
    if (record == nullptr)
        return nullptr;
    MonoClass* klass = mono_object_get_class(record);
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    if (field == nullptr)
        ErrorString(FormatString("The Game Center record %s has no field %s; it is left unset.",
                                 mono_class_get_name(klass), name));
    return field;
}

// A texture of the size in format 5 with one image and no mip maps; null when
// its storage cannot be made.
Texture2D* NewTexture(int width, int height)
{
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    texture->Reset();
    if (!texture->InitStorage(width, height, kTexFormatARGB32, 0, 1))
    {
        // The caller receives only null, so the object made above has to be destroyed here;
        // nothing else would refer to it.
        Object::DestroyLocked(texture);
        return nullptr;
    }
    return texture;
}
} // namespace

MonoClass* GcScoreDataClass()
{
    return Common() != nullptr ? Common()->gcScoreData : nullptr;
}

MonoClass* GcAchievementDataClass()
{
    return Common() != nullptr ? Common()->gcAchievementData : nullptr;
}

MonoClass* GcAchievementDescriptionDataClass()
{
    return Common() != nullptr ? Common()->gcAchievementDescriptionData : nullptr;
}

MonoClass* GcUserProfileDataClass()
{
    return Common() != nullptr ? Common()->gcUserProfileData : nullptr;
}

MonoClass* UInt32Class()
{
    // Falls back to the runtime's own UInt32 class when the common classes are absent or lack it,
    // so boxing a UInt32 does not depend on the MonoManager.
    return Common() != nullptr && Common()->uInt32 != nullptr ? Common()->uInt32 : mono_get_uint32_class();
}

// mono_object_new runs no constructor and zeroes the object, so a field that no setter reaches
// reads as 0 or null.
MonoObject* NewGameCenterRecord(MonoClass* klass)
{
    if (klass == nullptr || mono_domain_get() == nullptr)
        return nullptr;
    return mono_object_new(mono_domain_get(), klass);
}

void SetRecordString(MonoObject* record, const char* field, const std::string* text)
{
    // A reference field takes the object pointer itself, unlike the number setters below, which
    // pass the address of the value. A null text stores a null reference, not an empty string.
    if (MonoClassField* found = Field(record, field))
        mono_field_set_value(record, found, text != nullptr ? NewManagedString(text->c_str()) : nullptr);
}

void SetRecordObject(MonoObject* record, const char* field, MonoObject* object)
{
    if (MonoClassField* found = Field(record, field))
        mono_field_set_value(record, found, object);
}

void SetRecordInt(MonoObject* record, const char* field, int32_t value)
{
    // The runtime copies as many bytes as the managed field holds, so the field must be 32 bits
    // wide; a 64-bit field would read past value. SetRecordLong is the one for those.
    if (MonoClassField* found = Field(record, field))
        mono_field_set_value(record, found, &value);
}

void SetRecordLong(MonoObject* record, const char* field, int64_t value)
{
    if (MonoClassField* found = Field(record, field))
        mono_field_set_value(record, found, &value);
}

void SetRecordDouble(MonoObject* record, const char* field, double value)
{
    if (MonoClassField* found = Field(record, field))
        mono_field_set_value(record, found, &value);
}

// The elements start zeroed, and a count of 0 gives an empty array rather than null.
MonoArray* NewGameCenterRecordArray(MonoClass* klass, size_t count)
{
    if (klass == nullptr || mono_domain_get() == nullptr)
        return nullptr;
    return mono_array_new(mono_domain_get(), klass, count);
}

// The record classes are value types: the array holds the values themselves, not references to
// boxes. index must be below the array's length. A null record leaves its element zeroed.
void SetRecordArrayElement(MonoArray* array, size_t index, MonoObject* record)
{
    // Unboxing yields the address of the value inside the box. The copy goes through the runtime
    // rather than memcpy so that the collector learns of the string references inside it.
    if (array != nullptr && record != nullptr)
        mono_value_copy_array(array, int(index), mono_object_unbox(record), 1);
}

MonoObject* ImageToTexture(const UIImage& image)
{
    Texture2D* texture = NewTexture(image.width, image.height);
    if (texture == nullptr)
        return nullptr;
    DecodeImageBytesIntoTexture(*texture, image.png.data(), image.png.size(), false, false);
    return GetOrCreateManagedWrapper(texture);
}

MonoObject* NewPlaceholderImage()
{
    return GetOrCreateManagedWrapper(NewTexture(kPlaceholderSize, kPlaceholderSize));
}

// An error does not discard an image that came with it: that one is used as the cached picture.
// The placeholder is returned whenever there is no image, with or without an error.
MonoObject* PhotoResult(const std::shared_ptr<UIImage>& image, const NSError* error)
{
    if (error != nullptr)
    {
        ConsolePrintf("Failed to download image: %s\n", error->localizedDescription.c_str());
        // An error code has meaning only within its domain, so both are compared.
        if (error->domain == GKErrorDomain && error->code == kGKErrorNoPhoto)
            ConsolePrintf("The user probably does not have a profile photo set up\n");
        if (image == nullptr)
            return NewPlaceholderImage();
        ConsolePrintf("Using cached image\n");
    }
    return image != nullptr ? ImageToTexture(*image) : NewPlaceholderImage();
}

// Drops the fraction towards zero: 1000.9 becomes 1000. The date must fit in 32 bits.
int32_t DateSeconds(double date)
{
    return int32_t(date);
}

std::string DateDescription(double date)
{
    const time_t seconds = time_t(date);
    struct tm parts;
    gmtime_r(&seconds, &parts);
    char text[64];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

void SystemLog(const std::string& line)
{
    // Written as plain text, not as a format, so a percent sign in a player's name or score is
    // harmless. No line end is added; callers supply their own.
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// Bindings of OrrexEngine.WWW. The managed object's first field holds its
// request and one reference on it; a disposed one (the field empty) raises
// NullReferenceException "WWW class has already been disposed.". A cached
// request refuses every read but its bundle: logged, null.
#include "Platform/uikit/RunLoop.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Texture/ImageDecoding.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/WWWCached.h"
#include "Runtime/Player/WWWScriptAccess.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstring>
#include <string>

namespace
{
WWW* RequestOf(MonoObject* self)
{
    return self != nullptr ? static_cast<WWW*>(GetRecordPtrOfWrapper(self)) : nullptr;
}

// What a refused or disposed read raises; a refusal was logged already.
void RaiseFor(WWWAccess access)
{
    if (access == kWWWAccessDisposed)
        RaiseNullException("%s", kWWWDisposedMessage);
    if (access == kWWWAccessDenied)
        RaiseSecurityException("%s", kWWWNoCrossDomainPolicyMessage);
}

MonoArray* NewByteArray(const uint8_t* bytes, size_t size)
{
    MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().byteClass, size);
    if (size != 0)
        memcpy(ArrayElements<uint8_t>(array), bytes, size);
    return array;
}

// A header line holds one name and one value: no control bytes (tabs aside
// in values), no separator or blank in the name, nothing empty as a name.
bool IsHeaderText(const std::string& text, bool name)
{
    if (name && text.empty())
        return false;
    for (unsigned char c : text)
    {
        if ((c < 32 && !(c == '\t' && !name)) || c == 127 || (name && (c == ':' || c == ' ' || c == '\t')))
            return false;
    }
    return true;
}

// Pairs from the start, an odd last element dropped, the last pair of a
// name winning; a pair that could not stand as one header line is dropped
// with an error, so that no script text adds lines of its own.
WWWHeaders HeaderMapOf(MonoArray* headers)
{
    WWWHeaders map;
    const size_t count = GetMonoArrayLengthSafe(headers);
    for (size_t i = 0; i + 1 < count; i += 2)
    {
        const std::string name = ManagedStringToUtf8(mono_array_get(headers, MonoString*, i));
        const std::string value = ManagedStringToUtf8(mono_array_get(headers, MonoString*, i + 1));
        if (IsHeaderText(name, true) && IsHeaderText(value, false))
            map[name] = value;
        else
            ErrorString("WWW: a request header was dropped: its name or value would not stand as one header line");
    }
    return map;
}

void ReleaseRequest(void* request)
{
    DestroyScriptWWW(static_cast<WWW*>(request), false);
}

// Formats 10 to 12 are the compressed ones a decode may produce.
bool WantsCompression(const Texture2D& texture)
{
    const int format = texture.GetTextureFormat();
    return format >= 10 && format <= 12;
}
} // namespace

void OrrexEngine_WWW_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* iHeaders)
{
    const std::string address = ManagedStringToUtf8(url);
    const void* bytes = postData != nullptr ? ArrayElements<uint8_t>(postData) : nullptr;
    const int length = postData != nullptr ? ArrayLength(postData) : -1;
    SetRecordPtrOfWrapper(self, CreateScriptWWW(address.c_str(), bytes, length, HeaderMapOf(iHeaders)));
}

void OrrexEngine_WWW__ctor(MonoObject* self, MonoString* url, int version)
{
    SetRecordPtrOfWrapper(self, CreateScriptWWWCached(ManagedStringToUtf8(url).c_str(), version));
}

// Also from the finaliser thread, which only gives the reference back: the
// request is let go on the main thread, where its connection is served.
void OrrexEngine_WWW_DestroyWWW(MonoObject* self, MonoBoolean cancel)
{
    WWW* request = RequestOf(self);
    if (request == nullptr)
        return;
    SetRecordPtrOfWrapper(self, nullptr);
    if (CurrentThreadIsMainThread())
        DestroyScriptWWW(request, cancel != 0);
    else
        GetMainRunLoop().PostEvent(&ReleaseRequest, request);
}

MonoString* OrrexEngine_WWW_GetURL(MonoString* url)
{
    std::string text;
    RaiseFor(GetURLText(ManagedStringToUtf8(url).c_str(), &text));
    return NewManagedStringFromBytes(text.data(), text.size());
}

MonoString* OrrexEngine_WWW_get_error(MonoObject* self)
{
    const char* error = ResolveRecord<WWW>(self, kWWWDisposedMessage).GetError();
    return error != nullptr && error[0] != '\0' ? NewManagedString(error) : nullptr;
}

int OrrexEngine_WWW_get_size(MonoObject* self)
{
    size_t size = 0;
    RaiseFor(GetScriptWWWSize(RequestOf(self), &size));
    return int(size);
}

MonoArray* OrrexEngine_WWW_get_bytes(MonoObject* self)
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    const WWWAccess access = GetScriptWWWBytes(RequestOf(self), &bytes, &size);
    RaiseFor(access);
    if (access == kWWWAccessRefused)
        return nullptr;
    return NewByteArray(bytes, bytes != nullptr ? size : 0);
}

MonoObject* OrrexEngine_WWW_GetTexture(MonoObject* self, MonoBoolean markNonReadable)
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    const WWWAccess access = GetScriptWWWMediaBytes(RequestOf(self), &bytes, &size);
    RaiseFor(access);
    if (access == kWWWAccessRefused)
        return nullptr;
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    DecodeImageBytesIntoTexture(*texture, bytes, bytes != nullptr ? size : 0, false, markNonReadable != 0);
    return ObjectResult(texture);
}

void OrrexEngine_WWW_LoadImageIntoTexture(MonoObject* self, MonoObject* tex)
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    const WWWAccess access = GetScriptWWWMediaBytes(RequestOf(self), &bytes, &size);
    RaiseFor(access);
    if (access == kWWWAccessRefused || bytes == nullptr)
        return;
    Texture2D& texture = ResolveInstance<Texture2D>(tex);
    DecodeImageBytesIntoTexture(texture, bytes, size, WantsCompression(texture), false);
}

MonoObject* OrrexEngine_WWW_GetAudioClip(MonoObject* self, MonoBoolean threeD, MonoBoolean stream, int audioType)
{
    WWW* request = RequestOf(self);
    if (request == nullptr)
        RaiseNullException("%s", kWWWDisposedMessage);
    if (request->GetKind() == WWW::kCachedDownload)
    {
        ErrorString(kWWWCachedDataRefusal);
        return nullptr;
    }
    AudioClip* clip = static_cast<AudioClip*>(
        Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Set3D(threeD != 0);
    // An unknown type is logged by the clip.
    if (!clip->InitWithWWW(request, stream != 0, audioType))
    {
        Object::Destroy(clip);
        return nullptr;
    }
    return ObjectResult(clip);
}

MonoObject* OrrexEngine_WWW_get_oggVorbis(MonoObject*)
{
    ErrorString("Streaming of 'ogg' on this platform is not supported");
    return nullptr;
}

MonoObject* OrrexEngine_WWW_get_assetBundle(MonoObject* self)
{
    AssetBundle* bundle = nullptr;
    RaiseFor(GetScriptWWWAssetBundle(RequestOf(self), &bundle));
    return ObjectResult(bundle);
}

void OrrexEngine_WWW_LoadOrrexWeb(MonoObject* self)
{
    RaiseFor(LoadScriptOrrexWeb(RequestOf(self)));
}

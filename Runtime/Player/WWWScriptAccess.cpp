/*
 * Carries out the scripts' WWW calls on a request and answers with a WWWAccess code for the
 * bindings to act on. The Create functions return a request holding one reference for the script,
 * and DestroyScriptWWW gives it back. The readers check for a null request first and clear their
 * outputs, so a refused caller sees null or 0. Granted means only that access was not refused: the
 * data can still be absent.
 */
#include "Runtime/Player/WWWScriptAccess.h"

#include "Runtime/Player/AssetBundleLoading.h"
#include "Runtime/Settings/URLCredentials.h"
#include "Runtime/Player/WWWCached.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

const char* const kWWWDisposedMessage = "WWW class has already been disposed.";
const char* const kWWWNoCrossDomainPolicyMessage = "No valid crossdomain policy available to allow access";

namespace
{
// Cached requests are refused before anything else is asked of them, so one refusal is logged.
// When the data is not readable yet, or the download failed, the answer is granted with null bytes
// and size 0.
WWWAccess ReadableData(WWW* www, bool checkAccess, const uint8_t** bytes, size_t* size)
{
    *bytes = nullptr;
    *size = 0;
    if (www == nullptr)
        return kWWWAccessDisposed;
    if (www->GetKind() == WWW::kCachedDownload)
    {
        ErrorString(kWWWCachedDataRefusal);
        return kWWWAccessRefused;
    }
    if (checkAccess && !www->IsAccessAllowed())
        return kWWWAccessDenied;
    if (www->CanAccessData())
    {
        *bytes = www->GetData();
        *size = www->GetSize();
    }
    return kWWWAccessGranted;
}
} // namespace

WWW* CreateScriptWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers)
{
    WWW* www = CreatePlatformWWW(url, postData, postLength, headers, false, 0);
    if (www)
        www->Retain();
    return www;
}

WWW* CreateScriptWWWCached(const char* url, int version)
{
    WWW* www = new WWWCached(url, version);
    // The count starts at 0, so this makes the script's reference the first one.
    www->Retain();
    return www;
}

void DestroyScriptWWW(WWW* www, bool cancel)
{
    if (www == nullptr)
        return;
    // Cancelling has to come first, because Release may delete the request.
    if (cancel)
        www->Cancel();
    www->Release();
}

WWWAccess GetScriptWWWSize(WWW* www, size_t* size)
{
    *size = 0;
    if (www == nullptr)
        return kWWWAccessDisposed;
    if (www->CanAccessData())
        *size = www->GetSize();
    return kWWWAccessGranted;
}

WWWAccess GetScriptWWWBytes(WWW* www, const uint8_t** bytes, size_t* size)
{
    return ReadableData(www, true, bytes, size);
}

WWWAccess GetScriptWWWMediaBytes(WWW* www, const uint8_t** bytes, size_t* size)
{
    return ReadableData(www, false, bytes, size);
}

WWWAccess GetScriptWWWAssetBundle(WWW* www, AssetBundle** bundle)
{
    *bundle = nullptr;
    if (www == nullptr)
        return kWWWAccessDisposed;
    *bundle = LoadAssetBundleFromWWW(www);
    return kWWWAccessGranted;
}

WWWAccess LoadScriptOrrexWeb(WWW* www)
{
    if (www == nullptr)
        return kWWWAccessDisposed;
    if (!www->CanAccessData())
        return kWWWAccessGranted;
    if (!www->IsAccessAllowed())
        return kWWWAccessDenied;
    LogString(FormatString("Requested loading orrex web file %s. This will only be loaded in the web player.",
                           MaskURLCredentials(www->GetUrl()).c_str()));
    return kWWWAccessGranted;
}

WWWAccess GetURLText(const char* url, std::string* text)
{
    text->clear();
    WWW* www = CreateScriptWWW(url, nullptr, -1, WWWHeaders());
    // The missing download has already been logged; the caller gets granted with empty text.
    if (www == nullptr)
        return kWWWAccessGranted;
    WWWAccess access = kWWWAccessDenied;
    // Asked before waiting, so a denied address returns without blocking on the download.
    if (www->IsAccessAllowed())
    {
        access = kWWWAccessGranted;
        // A synchronous call: the text is there once the download has ended.
        www->WaitUntilDone();
        // The null check matters because a string must not be assigned from a null pointer.
        if (www->CanAccessData() && www->GetData() != nullptr)
            text->assign(reinterpret_cast<const char*>(www->GetData()), www->GetSize());
    }
    www->Release();
    return access;
}

#pragma once
// What the scripts' WWW calls do with a request, apart from turning values
// into managed ones: the bindings call these and raise what they answer.
// A null request stands for a handle whose request was disposed; a cached
// request (kind 2) hands out its bundle only. Main thread.

#include "Runtime/Player/WWW.h"

#include <cstddef>
#include <cstdint>
#include <string>

class AssetBundle;

enum WWWAccess
{
    kWWWAccessGranted,
    // Raise NullReferenceException with kWWWDisposedMessage.
    kWWWAccessDisposed,
    // A cached request's bytes: the refusal is logged; nothing is given.
    kWWWAccessRefused,
    // IsAccessAllowed said no: raise kWWWNoCrossDomainPolicyMessage.
    kWWWAccessDenied,
};

extern const char* const kWWWDisposedMessage;
extern const char* const kWWWNoCrossDomainPolicyMessage;

// A retained platform download (postLength < 0: no post data, a GET) or
// cached request; null when no platform download is installed.
WWW* CreateScriptWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers);
WWW* CreateScriptWWWCached(const char* url, int version);
// Cancels first when asked to, then gives the script's reference back.
void DestroyScriptWWW(WWW* www, bool cancel);

// GetSize when the data can be read now, else 0.
WWWAccess GetScriptWWWSize(WWW* www, size_t* size);
// The bytes when the data can be read now; else granted with none.
WWWAccess GetScriptWWWBytes(WWW* www, const uint8_t** bytes, size_t* size);
// The bytes for the texture and audio calls: like GetScriptWWWBytes, without
// the access check.
WWWAccess GetScriptWWWMediaBytes(WWW* www, const uint8_t** bytes, size_t* size);
// The downloaded or cached bundle; null (granted) when there is none.
WWWAccess GetScriptWWWAssetBundle(WWW* www, AssetBundle** bundle);
// Logs that a web file only loads in the web player; loads nothing.
WWWAccess LoadScriptOrrexWeb(WWW* www);
// Downloads the address and waits for it: its body as text, "" when it
// failed.
WWWAccess GetURLText(const char* url, std::string* text);

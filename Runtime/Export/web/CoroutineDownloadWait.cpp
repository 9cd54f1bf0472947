/*
 * Connects yielded downloads to the coroutine code: installing registers a callback that casts the
 * opaque download back to WWW and passes the continuation, its arguments and the cleanup to
 * CallWhenDone.
 */
#include "Runtime/Export/web/CoroutineDownloadWait.h"

#include "Runtime/Player/WWW.h"
#include "Runtime/Mono/Coroutine.h"

namespace
{
void WaitForDownload(void* download, void (*continueCoroutine)(Object*, void*), Object* behaviour, void* userData,
                     void (*cleanup)(void*))
{
    WWW::CallWhenDone(static_cast<WWW*>(download), continueCoroutine, behaviour, userData, cleanup);
}
} // namespace

void InstallCoroutineDownloadWait()
{
    SetCoroutineDownloadWait(&WaitForDownload);
}

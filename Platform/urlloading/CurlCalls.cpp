/*
 * Loads libcurl at run time and fills one process-wide table with its functions. OpenCurl runs
 * OpenOnce a single time and reports the stored outcome to each caller; Curl hands out the table
 * without checking it, so a successful OpenCurl has to come first.
 */
#include "Platform/urlloading/CurlCalls.h"

#include <dlfcn.h>

#include <mutex>

namespace
{
// libcurl's name since its version 7.16.
const char kLibrary[] = "libcurl.so.4";

CurlCalls g_Calls;
bool g_Opened = false;
std::string g_Error;

template<class Function>
bool Find(void* library, const char* name, Function& slot)
{
    // The slot's declared type, taken from curl's header, decides the cast.
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot == nullptr)
        g_Error = std::string("libcurl has no ") + name;
    return slot != nullptr;
}

void OpenOnce()
{
    // Local: its symbols stay out of the process's global scope.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        // Read right after the failed dlopen, since dlerror reports the latest loader error.
        const char* reason = dlerror();
        g_Error = reason != nullptr ? reason : std::string("cannot open ") + kLibrary;
        return;
    }
    // The chain stops at the first missing function: g_Error names that one, and the later slots
    // stay null.
    CurlCalls& c = g_Calls;
    // The library stays open for the rest of the process.
    g_Opened =
        Find(library, "curl_easy_cleanup", c.easy_cleanup) &&
        Find(library, "curl_easy_getinfo", c.easy_getinfo) &&
        Find(library, "curl_easy_init", c.easy_init) &&
        Find(library, "curl_easy_setopt", c.easy_setopt) &&
        Find(library, "curl_easy_strerror", c.easy_strerror) &&
        Find(library, "curl_free", c.free) &&
        Find(library, "curl_global_init", c.global_init) &&
        Find(library, "curl_multi_add_handle", c.multi_add_handle) &&
        Find(library, "curl_multi_info_read", c.multi_info_read) &&
        Find(library, "curl_multi_init", c.multi_init) &&
        Find(library, "curl_multi_perform", c.multi_perform) &&
        Find(library, "curl_multi_poll", c.multi_poll) &&
        Find(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
        Find(library, "curl_multi_wakeup", c.multi_wakeup) &&
        Find(library, "curl_slist_append", c.slist_append) &&
        Find(library, "curl_slist_free_all", c.slist_free_all) &&
        Find(library, "curl_url", c.url) &&
        Find(library, "curl_url_cleanup", c.url_cleanup) &&
        Find(library, "curl_url_get", c.url_get) &&
        Find(library, "curl_url_set", c.url_set);
}
} // namespace

bool OpenCurl(std::string* error)
{
    static std::once_flag once;
    // Threads that arrive during the first call wait for it to end, so they see a complete table.
    // A failure is also final, as OpenOnce is not run again.
    std::call_once(once, &OpenOnce);
    if (!g_Opened && error != nullptr)
        *error = g_Error;
    return g_Opened;
}

const CurlCalls& Curl()
{
    return g_Calls;
}

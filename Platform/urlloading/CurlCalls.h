#pragma once
// libcurl's calls, from the library opened on the first request rather than
// linked: linked, it and its own libraries (25 of the player's, Kerberos,
// LDAP, SSH and GnuTLS among them) were mapped and relocated at every
// start, and every later symbol lookup searched past them. The members
// drop the "curl_" prefix: the header's type-checking macros take those
// names.

#include <curl/curl.h>

#include <string>

struct CurlCalls
{
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_free) free;
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_set) url_set;
};

// Opens the library on the first call (any thread); false, with the
// loader's message in error, when it or one of the calls is missing.
bool OpenCurl(std::string* error);
// The calls; only after OpenCurl returned true.
const CurlCalls& Curl();

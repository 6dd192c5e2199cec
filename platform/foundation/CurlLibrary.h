#pragma once

#include "foundation/Result.h"

#include <curl/curl.h>
#include <string>

namespace tessaly {

// libcurl's functions the URL loading calls. libcurl is loaded on first use, not linked: linked,
// it and the two dozen libraries it brings in (TLS, Kerberos, LDAP, SSH, IDN) were mapped and
// relocated before main on every launch, though only the network needs them.
#define TESSALY_CURL_FUNCTIONS(X)                                                                                      \
    X(curl_global_init)                                                                                                \
    X(curl_easy_init)                                                                                                  \
    X(curl_easy_cleanup)                                                                                               \
    X(curl_easy_reset)                                                                                                 \
    X(curl_easy_setopt)                                                                                                \
    X(curl_easy_getinfo)                                                                                               \
    X(curl_easy_perform)                                                                                               \
    X(curl_easy_strerror)                                                                                              \
    X(curl_multi_init)                                                                                                 \
    X(curl_multi_cleanup)                                                                                              \
    X(curl_multi_setopt)                                                                                               \
    X(curl_multi_add_handle)                                                                                           \
    X(curl_multi_remove_handle)                                                                                        \
    X(curl_multi_socket_action)                                                                                        \
    X(curl_multi_info_read)                                                                                            \
    X(curl_slist_append)                                                                                               \
    X(curl_slist_free_all)                                                                                             \
    X(curl_url)                                                                                                        \
    X(curl_url_set)                                                                                                    \
    X(curl_url_get)                                                                                                    \
    X(curl_url_cleanup)                                                                                                \
    X(curl_free)                                                                                                       \
    X(curl_getdate)

struct CurlFunctions {
#define TESSALY_CURL_DECLARE(name) decltype(&::name) name = nullptr;
    TESSALY_CURL_FUNCTIONS(TESSALY_CURL_DECLARE)
#undef TESSALY_CURL_DECLARE
};

// The system's libcurl, loaded and globally initialised once for the process; the failure says
// which library could not be had and why, and is what every request then fails with.
const Result<const CurlFunctions*>& curlFunctions();
// Starts loading libcurl on a thread of its own, so that a launch maps it while the window and
// the GL come up; curlFunctions() waits for that load rather than starting a second one.
void loadCurlInBackground();
// A library of that file name bound as curlFunctions() binds it, without the global init: for
// the failure when it cannot be had.
Result<CurlFunctions> bindCurl(const std::string& fileName);

} // namespace tessaly

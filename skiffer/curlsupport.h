#pragma once

#include <QString>

#include <curl/curl.h>

#include <memory>

// libcurl must be set up once before any thread uses it; this does it the first
// time it is called (main calls it first thing).
void ensureCurlGlobalInit();

struct CurlEasyDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlSlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// Options every transfer of ours shares: no signals (we run on worker threads),
// bounded waits for connecting and for a server that stops answering, so the
// program always ends.
void setCommonCurlOptions(CURL *handle);

// The log line naming the kind of failure: the operating system's error text
// for socket failures, the server's reply code, name resolution, TLS...
QString streamErrorLogText(CURL *handle, CURLcode code);

#pragma once
// The system's web view, as far as the host has one: there is no network
// and no page is drawn, so a load fetches nothing and only prints
// "web view: load URL". The view keeps its history itself. Main thread.

#include <string>

void LoadWebViewRequest(const std::string& url);

#include "Platform/uikit/UIWebView.h"

#include "Runtime/Utilities/LogAssert.h"

void LoadWebViewRequest(const std::string& url)
{
    LogString("web view: load " + url);
}

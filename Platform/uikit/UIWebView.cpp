#include "Platform/uikit/UIWebView.h"

#include "Runtime/Core/Utilities/LogAssert.h"

void UIWebView::LoadRequest(const std::string& url)
{
    m_History.resize(size_t(m_Current + 1));
    m_History.push_back(url);
    m_Current = int(m_History.size()) - 1;
    LogString("web view: load " + url);
}

void UIWebView::GoBack()
{
    if (CanGoBack())
        --m_Current;
}

void UIWebView::GoForward()
{
    if (CanGoForward())
        ++m_Current;
}

#pragma once
// The system's web view, as far as the host has one: there is no network
// and no page is drawn, so a load fetches nothing and only prints
// "web view: load URL"; the view keeps the loaded addresses as its history.
// Main thread.

#include "Platform/uikit/UIView.h"

#include <string>
#include <vector>

class UIWebView : public UIView
{
public:
    explicit UIWebView(const CGRect& frame) : UIView(frame) {}

    // A new load drops the pages ahead of the current one.
    void LoadRequest(const std::string& url);
    void GoBack();
    void GoForward();
    bool CanGoBack() const { return m_Current > 0; }
    bool CanGoForward() const { return m_Current >= 0 && m_Current + 1 < int(m_History.size()); }
    // Empty before the first load.
    std::string GetURL() const { return m_Current >= 0 ? m_History[m_Current] : std::string(); }

private:
    std::vector<std::string> m_History;
    int m_Current = -1;
};

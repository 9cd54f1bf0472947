#pragma once
// The system's web view, as far as the host has one: there is no network,
// so a load fetches nothing and prints "web view: load URL"; the view keeps
// the loaded addresses as its history. It is drawn in its frame with its
// address and, for a file of the main bundle ("file://" and a path inside
// the bundle's folder), the page's title (SystemScreenDrawing.h), and takes
// the touches that land in its frame. Main thread.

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
    std::string GetURL() const { return m_Current >= 0 ? m_History[m_Current].url : std::string(); }
    // The current page's title: empty for a page that is not a file of the
    // main bundle, or has no title.
    std::string GetPageTitle() const { return m_Current >= 0 ? m_History[m_Current].title : std::string(); }

    // The page takes the touches in its frame, which the application
    // under it does not get.
    bool TakesTouches() const override { return true; }
    void TouchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    // Touches the page took, for tests.
    int GetTouchesTaken() const { return m_TouchesTaken; }

private:
    struct Page
    {
        std::string url;
        std::string title;
    };
    std::vector<Page> m_History;
    int m_Current = -1;
    int m_TouchesTaken = 0;
};

// The <title> of the HTML file a "file://" address names, when the file
// lies in the main bundle's folder ([Limit: the first 1 MiB is read]);
// empty otherwise. Entities and runs of white space are read as the page
// shows them.
std::string BundlePageTitle(const std::string& url);

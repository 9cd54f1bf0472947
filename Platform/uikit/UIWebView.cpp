/*
 * Keeps a web view's history and finds titles for pages in the main bundle. LoadRequest asks
 * BundlePageTitle once per load and stores the answer beside the address, so going back or forward
 * only moves an index and reads no file. BundlePageTitle turns the address into a path, checks
 * that the file lies in the bundle, finds the title element and passes its text through ShownText.
 * Each step that fails gives an empty title, and the page still enters the history.
 */
#include "Platform/uikit/UIWebView.h"

#include "Platform/uikit/NSBundle.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
const size_t kPageBytesRead = 1024 * 1024;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "file:///a/b%20c.html" to "/a/b c.html"; false for another address.
bool FilePath(const std::string& url, std::string* path)
{
    const std::string scheme = "file://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0)
        return false;
    std::string rest = url.substr(scheme.size());
    // The host part must be empty or "localhost".
    if (rest.compare(0, 9, "localhost") == 0)
        rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/')
        return false;
    // The query and fragment are cut before decoding, so an escaped mark stays in the name:
    // "/a%3Fb?x" gives "/a?b".
    rest = rest.substr(0, rest.find_first_of("?#"));
    path->clear();
    for (size_t i = 0; i < rest.size(); ++i)
    {
        // An escape needs two hex digits after the sign, as in "%41", 4 * 16 + 1 = 65, "A".
        // Anything else, such as "%zz", is kept as written.
        if (rest[i] == '%' && i + 2 < rest.size() && HexDigit(rest[i + 1]) >= 0 && HexDigit(rest[i + 2]) >= 0)
        {
            const char decoded = char(HexDigit(rest[i + 1]) * 16 + HexDigit(rest[i + 2]));
            // A zero byte would end the name early where the path is handed on as a C string.
            if (decoded == '\0')
                return false;
            *path += decoded;
            i += 2;
        }
        else
            *path += rest[i];
    }
    return true;
}

bool InsideBundle(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path bundle = std::filesystem::weakly_canonical(NSBundle::MainBundle().GetBundlePath(), error);
    if (error || bundle.empty())
        return false;
    // Unlike the weak form used for the bundle, this fails when the file does not exist.
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error))
        return false;
    // Both resolved: no "..", no link leads out of the folder.
    auto inside = std::mismatch(bundle.begin(), bundle.end(), file.begin(), file.end());
    // The paths are compared part by part, not letter by letter, so "/x/App2/a.html" is not taken
    // to be inside "/x/App".
    return inside.first == bundle.end() && inside.second != file.end();
}

std::string Lower(std::string text)
{
    // Works byte by byte and keeps the length, so an offset found in the lowered page fits the
    // original. The cast is needed because tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

void AppendUtf8(unsigned point, std::string* text)
{
    // Zero, surrogates and values past the Unicode range become the replacement character. As an
    // example of the encoding, 0xE9 gives the bytes C3 A9.
    if (point == 0 || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        point = 0xFFFD;
    if (point < 0x80)
        *text += char(point);
    else if (point < 0x800)
    {
        *text += char(0xC0 | (point >> 6));
        *text += char(0x80 | (point & 0x3F));
    }
    else if (point < 0x10000)
    {
        *text += char(0xE0 | (point >> 12));
        *text += char(0x80 | ((point >> 6) & 0x3F));
        *text += char(0x80 | (point & 0x3F));
    }
    else
    {
        *text += char(0xF0 | (point >> 18));
        *text += char(0x80 | ((point >> 12) & 0x3F));
        *text += char(0x80 | ((point >> 6) & 0x3F));
        *text += char(0x80 | (point & 0x3F));
    }
}

// The title's text as shown: entities decoded, white space runs one space.
std::string ShownText(const std::string& raw)
{
    std::string decoded;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] != '&')
        {
            decoded += raw[i];
            continue;
        }
        const size_t end = raw.find(';', i);
        // A ";" more than 10 characters on does not close an entity, so a lone "&" in running text
        // stays an "&".
        if (end == std::string::npos || end - i > 10)
        {
            decoded += raw[i];
            continue;
        }
        const std::string name = raw.substr(i + 1, end - i - 1);
        unsigned point = 0;
        if (name == "amp")
            point = '&';
        else if (name == "lt")
            point = '<';
        else if (name == "gt")
            point = '>';
        else if (name == "quot")
            point = '"';
        else if (name == "apos")
            point = '\'';
        else if (name == "nbsp")
            point = ' ';
        else if (name.size() > 1 && name[0] == '#')
        {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            // At most 7 digits pass, all of them checked, so stoul below can neither throw nor
            // exceed an unsigned value.
            if (digits.empty() || digits.size() > 7 ||
                !std::all_of(digits.begin(), digits.end(),
                             [hex](char c) { return hex ? HexDigit(c) >= 0 : (c >= '0' && c <= '9'); }))
            {
                decoded += raw[i];
                continue;
            }
            point = unsigned(std::stoul(digits, nullptr, hex ? 16 : 10));
        }
        else
        {
            decoded += raw[i];
            continue;
        }
        AppendUtf8(point, &decoded);
        // The loop's own step then passes the ";". Decoded text is not read again, so "&amp;lt;"
        // shows as "&lt;".
        i = end;
    }
    std::string shown;
    for (char c : decoded)
    {
        // Runs after decoding, so white space written as an entity, such as "&#10;", is folded
        // too.
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        if (space)
        {
            if (!shown.empty() && shown.back() != ' ')
                shown += ' ';
        }
        else
            shown += c;
    }
    while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    return shown;
}
} // namespace

std::string BundlePageTitle(const std::string& url)
{
    std::string path;
    if (!FilePath(url, &path) || !InsideBundle(path))
        return std::string();
    std::ifstream in(path, std::ios::binary);
    std::string page(kPageBytesRead, '\0');
    in.read(&page[0], std::streamsize(page.size()));
    // Cut to what was read; a file that did not open leaves an empty page and so no title.
    page.resize(size_t(in.gcount()));
    const std::string lower = Lower(page);
    size_t open = lower.find("<title");
    // The next character must end the tag name, so "<titlebar>" does not count as a title.
    if (open == std::string::npos || open + 6 >= lower.size() || (lower[open + 6] != '>' && lower[open + 6] != ' '))
        return std::string();
    open = lower.find('>', open);
    const size_t close = open == std::string::npos ? std::string::npos : lower.find("</title", open);
    if (close == std::string::npos)
        return std::string();
    // For "<title>Hi</title>" open is 6 and close is 9, which takes 2 characters from offset 7.
    return ShownText(page.substr(open + 1, close - open - 1));
}

void UIWebView::LoadRequest(const std::string& url)
{
    // With three pages and the first one current, one page is kept and the new one gets index 1.
    // Before the first load m_Current is -1, which keeps none.
    m_History.resize(size_t(m_Current + 1));
    Page page;
    page.url = url;
    page.title = BundlePageTitle(url);
    m_History.push_back(page);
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

void UIWebView::TouchesBegan(const UITouchSet& touches, const UIEvent&)
{
    m_TouchesTaken += int(touches.size());
}

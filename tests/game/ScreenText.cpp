// ScreenText reads a screenshot as a player's eye does: the PNG scaled 3x
// by nearest neighbour, read by tesseract in the screen's language, and
// each expected text looked for in the lines it read.
//
//   ScreenText SHEETS LANGUAGE IMAGE KEY...
//
// SHEETS is the localization folder (content/game/localization), LANGUAGE
// en, fr or de; a KEY is a key of the language's Main sheet, or
// "menus:KEY" of its Menus sheet. One line per key, "found KEY" or
// "missing KEY "TEXT"", then one "placeholder LINE" per line read that is
// a template's placeholder ("<1>") or an item without its name ("Item"),
// and "read: ..." with what was read. A text is found when a run of whole
// words of a line is within an edit distance of 1 of it, case ignored (an
// accented letter one character, an ellipsis three full stops).
// Exit 0 when every key is found and no placeholder is read, 1 otherwise,
// 2 on a file that cannot be read or a key the sheet lacks.
#include "tests/Classes/PNGFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The sheet's entries, <entry name="KEY">TEXT</entry>, with the markup's
// five entities decoded.
bool ReadSheet(const std::string& path, std::map<std::string, std::string>* entries)
{
    std::ifstream in(path);
    if (!in)
        return false;
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string open = "<entry name=\"";
    for (size_t at = file.find(open); at != std::string::npos; at = file.find(open, at))
    {
        at += open.size();
        const size_t keyEnd = file.find('"', at);
        const size_t textStart = file.find('>', keyEnd);
        const size_t textEnd = file.find("</entry>", textStart);
        if (keyEnd == std::string::npos || textStart == std::string::npos || textEnd == std::string::npos)
            return false;
        std::string text = file.substr(textStart + 1, textEnd - textStart - 1);
        const char* const entities[][2] = {{"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
        for (const auto& entity : entities)
        {
            for (size_t e = text.find(entity[0]); e != std::string::npos; e = text.find(entity[0], e + 1))
                text.replace(e, std::string(entity[0]).size(), entity[1]);
        }
        (*entries)[file.substr(at, keyEnd - at)] = text;
    }
    return true;
}

bool WriteScaled(const std::string& from, const std::string& to, int factor)
{
    PNGImage image;
    if (!ReadPNG(from.c_str(), &image) || image.bitDepth != 8 ||
        (image.colorType != PNG_COLOR_TYPE_RGB && image.colorType != PNG_COLOR_TYPE_RGB_ALPHA))
        return false;
    const size_t channels = image.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    FILE* out = std::fopen(to.c_str(), "wb");
    if (out == nullptr)
        return false;
    // A binary PPM: tesseract reads it, and it needs no encoder.
    std::fprintf(out, "P6\n%d %d\n255\n", image.width * factor, image.height * factor);
    std::vector<unsigned char> row(size_t(image.width * factor) * 3);
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            for (int f = 0; f < factor; ++f)
                std::copy_n(&image.rows[size_t(y)][size_t(x) * channels], 3, &row[(size_t(x) * factor + f) * 3]);
        }
        for (int f = 0; f < factor; ++f)
            std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0;
}

std::string Lower(const std::string& text)
{
    std::string lower;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Latin-1 capitals in UTF-8 (C3 80 to C3 9E) become small letters.
        if (c == 0xC3 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9E)
        {
            lower += text[i];
            lower += char(static_cast<unsigned char>(text[++i]) + 0x20);
            continue;
        }
        lower += char(std::tolower(c));
    }
    return lower;
}

// Code points, so that an accent is one edit.
std::vector<unsigned> Points(const std::string& text)
{
    std::vector<unsigned> points;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80 && !points.empty())
            points.back() = points.back() << 8 | c;
        else
            points.push_back(c);
    }
    return points;
}

size_t Distance(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
    {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
        {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// An ellipsis reads as three full stops.
std::string Plain(const std::string& text)
{
    std::string plain = text;
    for (size_t e = plain.find("\xE2\x80\xA6"); e != std::string::npos; e = plain.find("\xE2\x80\xA6", e))
        plain.replace(e, 3, "...");
    return Lower(plain);
}

bool Found(const std::vector<std::string>& lines, const std::string& text)
{
    const std::vector<unsigned> wanted = Points(Plain(text));
    for (const std::string& line : lines)
    {
        const std::vector<std::string> words = Words(Plain(line));
        for (size_t first = 0; first < words.size(); ++first)
        {
            std::string run;
            for (size_t last = first; last < words.size(); ++last)
            {
                run += (last > first ? " " : "") + words[last];
                if (Distance(Points(run), wanted) <= 1)
                    return true;
            }
        }
    }
    return false;
}

bool Placeholder(const std::string& line)
{
    const std::vector<std::string> words = Words(line);
    for (const std::string& word : words)
    {
        if (word.size() >= 3 && word.front() == '<' && word.back() == '>')
            return true;
    }
    // "Item" ending a line with no word before it (the reader's specks
    // aside): the list row's name left out. A sentence that ends with the
    // word ("It goes on your item") names what it means.
    if (words.empty() || Distance(Points(Lower(words.back())), Points("item")) > 1 || words.back().size() != 4)
        return false;
    for (size_t i = 0; i + 1 < words.size(); ++i)
    {
        size_t letters = 0;
        for (unsigned point : Points(words[i]))
            letters += point >= 0x80 || std::isalpha(int(point)) ? 1 : 0;
        if (letters >= 2)
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: ScreenText SHEETS LANGUAGE IMAGE KEY...\n");
        return 2;
    }
    const std::string sheets = argv[1], language = argv[2], image = argv[3];
    const std::map<std::string, std::string> tessdata = {{"en", "eng"}, {"fr", "fra"}, {"de", "deu"}};
    std::map<std::string, std::string> main, menus;
    if (tessdata.count(language) == 0 || !ReadSheet(sheets + "/" + language + "-main.xml", &main) ||
        !ReadSheet(sheets + "/" + language + "-menus.xml", &menus))
    {
        std::fprintf(stderr, "ScreenText: no sheets of language %s in %s\n", language.c_str(), sheets.c_str());
        return 2;
    }
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/orrex-screen-text-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    char* scaled = name.data();
    const int descriptor = mkstemp(scaled);
    if (descriptor < 0)
        return 2;
    close(descriptor);
    if (!WriteScaled(image, scaled, 3))
    {
        std::fprintf(stderr, "ScreenText: %s: not an 8-bit RGB PNG\n", image.c_str());
        std::remove(scaled);
        return 2;
    }
    // Sparse text: a screen's labels lie apart, in no reading order.
    const std::string command = "tesseract '" + std::string(scaled) + "' stdout -l " + tessdata.at(language) +
                                " --psm 11 2>/dev/null";
    FILE* read = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    if (read != nullptr)
    {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, read) != nullptr)
        {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            if (!line.empty())
                lines.push_back(line);
        }
    }
    const int status = read != nullptr ? pclose(read) : -1;
    std::remove(scaled);
    if (status != 0)
    {
        std::fprintf(stderr, "ScreenText: tesseract failed on %s\n", image.c_str());
        return 2;
    }

    int result = 0;
    for (int i = 4; i < argc; ++i)
    {
        std::string key = argv[i];
        const bool menu = key.compare(0, 6, "menus:") == 0;
        const std::map<std::string, std::string>& sheet = menu ? menus : main;
        const auto entry = sheet.find(menu ? key.substr(6) : key);
        if (entry == sheet.end())
        {
            std::printf("unknown %s\n", key.c_str());
            result = 2;
            continue;
        }
        if (Found(lines, entry->second))
        {
            std::printf("found %s\n", key.c_str());
        }
        else
        {
            std::printf("missing %s \"%s\"\n", key.c_str(), entry->second.c_str());
            result = std::max(result, 1);
        }
    }
    std::string all;
    for (const std::string& line : lines)
    {
        if (Placeholder(line))
        {
            std::printf("placeholder %s\n", line.c_str());
            result = std::max(result, 1);
        }
        all += (all.empty() ? "" : " | ") + line;
    }
    std::printf("read: %s\n", all.c_str());
    return result;
}

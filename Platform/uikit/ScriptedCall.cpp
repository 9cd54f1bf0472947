/*
 * Turns the text after the word call into a name and a list of typed arguments in one pass from
 * left to right. The position at moves past each piece as it is read, and the first character of
 * an argument picks its form; a word with no special first character must be null or a number.
 * Quoted texts are read in place because they may hold spaces, while the other forms are first cut
 * out as a whole word. The first misfit ends the pass with a reason.
 */
#include "Platform/uikit/ScriptedCall.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

// A double-quoted text starting at text[*at]; \" and \\ are the only escapes.
bool ParseQuoted(const std::string& text, size_t* at, std::string* value, std::string* error)
{
    size_t i = *at + 1;
    value->clear();
    // For "a\"b" with *at at 0, the backslash at 2 makes i step on to the quote at 3, which is
    // stored as text, so the loop ends only at the quote at 5; the value is a"b and *at becomes 6.
    // On failure *at stays where it was.
    while (i < text.size() && text[i] != '"')
    {
        if (text[i] == '\\')
        {
            if (i + 1 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\'))
            {
                *error = "only \\\" and \\\\ may follow a backslash";
                return false;
            }
            ++i;
        }
        value->push_back(text[i]);
        ++i;
    }
    if (i >= text.size())
    {
        *error = "text without its closing quote";
        return false;
    }
    *at = i + 1;
    return true;
}

// The word from text[*at] to the next space.
std::string TakeWord(const std::string& text, size_t* at)
{
    const size_t start = *at;
    while (*at < text.size() && !IsSpace(text[*at]))
        ++*at;
    return text.substr(start, *at - start);
}

bool ParseStruct(const std::string& word, ScriptedCallArgument* argument, std::string* error)
{
    if (word.size() < 2 || word.back() != ')')
    {
        *error = "a struct is numbers in parentheses without spaces: (0,0,0,1)";
        return false;
    }
    // The caller has already seen the opening parenthesis. (0,0.5) leaves 0,0.5 here, which the
    // loop cuts at the comma into 0 and 0.5. Empty pieces, as in (), (1,,2) or (1,), fail because
    // an empty word is not a number.
    const std::string inside = word.substr(1, word.size() - 2);
    size_t start = 0;
    while (true)
    {
        const size_t comma = inside.find(',', start);
        const std::string part = inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        double value = 0.0;
        bool integer = false;
        if (!ParseScriptedNumber(part, &value, &integer))
        {
            *error = "a struct is numbers in parentheses without spaces: (0,0,0,1)";
            return false;
        }
        argument->numbers.push_back(value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    argument->kind = ScriptedCallArgument::kStruct;
    return true;
}

bool ParseTextList(const std::string& word, ScriptedCallArgument* argument, std::string* error)
{
    const char* form = "a text list is quoted texts in brackets without spaces: [\"a\",\"b\"]";
    argument->kind = ScriptedCallArgument::kTextList;
    size_t i = 1;
    if (word.size() >= 2 && word == "[]")
        return true;
    // In ["a","b"] the first text starts at 1 and leaves i at the comma at 4; the second starts at
    // 5 and leaves i at the bracket at 8, the last character. A comma must be followed by another
    // quoted text, so ["a",] is refused, while a comma inside the quotes is plain text.
    while (true)
    {
        if (i >= word.size() || word[i] != '"')
        {
            *error = form;
            return false;
        }
        std::string value;
        if (!ParseQuoted(word, &i, &value, error))
            return false;
        argument->texts.push_back(value);
        if (i < word.size() && word[i] == ',')
        {
            ++i;
            continue;
        }
        if (i + 1 == word.size() && word[i] == ']')
            return true;
        *error = form;
        return false;
    }
}
} // namespace

// integer goes by the spelling and not the value: 12 is an integer, while 12.0, 1e3 and 0x10 are
// not. Neither output is written on failure.
bool ParseScriptedNumber(const std::string& word, double* value, bool* integer)
{
    // strtod sets errno when a value is out of range but does not clear it on success, so an older
    // error would otherwise fail a good number.
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(word.c_str(), &end);
    // An empty word needs its own test, since strtod stops at its end and would pass it as 0. The
    // test of end refuses trailing characters, as in 12px, and isfinite refuses inf and nan, which
    // strtod reads.
    if (word.empty() || *end != '\0' || errno != 0 || !std::isfinite(parsed))
        return false;
    *value = parsed;
    *integer = word.find_first_of(".eExXnN") == std::string::npos;
    return true;
}

bool ParseScriptedCall(const std::string& rest, ScriptedCall* call, std::string* error)
{
    size_t at = 0;
    while (at < rest.size() && IsSpace(rest[at]))
        ++at;
    call->name = TakeWord(rest, &at);
    // The name needs something before its "::", so both Vibrate and ::Vibrate are refused.
    if (call->name.find("::") == std::string::npos || call->name.find("::") == 0)
    {
        *error = "expected call CLASS::METHOD and its arguments";
        return false;
    }
    // After a failure further on, the call still holds its name and the arguments read before the
    // bad one.
    call->arguments.clear();
    while (true)
    {
        while (at < rest.size() && IsSpace(rest[at]))
            ++at;
        // The one successful way out, so a name with no arguments and trailing spaces are both
        // fine.
        if (at >= rest.size())
            return true;
        ScriptedCallArgument argument;
        if (rest[at] == '"')
        {
            argument.kind = ScriptedCallArgument::kText;
            if (!ParseQuoted(rest, &at, &argument.text, error))
                return false;
            // Only a quoted text can end without a space after it; the other forms are cut at one
            // by TakeWord.
            if (at < rest.size() && !IsSpace(rest[at]))
            {
                *error = "a space must follow a text's closing quote";
                return false;
            }
        }
        else if (rest[at] == '[')
        {
            // A list word ends at its closing bracket; quoted texts inside
            // hold no spaces.
            if (!ParseTextList(TakeWord(rest, &at), &argument, error))
                return false;
        }
        else
        {
            // rest[at] is not a space here, so the word holds at least one character and word[0]
            // can be read.
            const std::string word = TakeWord(rest, &at);
            if (word == "null")
            {
                argument.kind = ScriptedCallArgument::kNull;
            }
            else if (word[0] == '(')
            {
                if (!ParseStruct(word, &argument, error))
                    return false;
            }
            else if (word[0] == '@')
            {
                char* end = nullptr;
                const long index = std::strtol(word.c_str() + 1, &end, 10);
                // The size test catches a lone @, the test of end catches @2x, and @0 fails
                // because the objects count from 1.
                if (word.size() < 2 || *end != '\0' || index < 1)
                {
                    *error = "'" + word + "' is not @N with N of 1 or more";
                    return false;
                }
                argument.kind = ScriptedCallArgument::kObject;
                argument.number = double(index);
            }
            else if (ParseScriptedNumber(word, &argument.number, &argument.integer))
            {
                argument.kind = ScriptedCallArgument::kNumber;
            }
            else
            {
                *error = "'" + word + "' is not a number, a quoted text, null, a struct, a text list or @N";
                return false;
            }
        }
        call->arguments.push_back(argument);
    }
}

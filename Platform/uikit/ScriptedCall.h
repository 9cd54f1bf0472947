#pragma once
// A `call` line of a scripted input file: the name of a native operation and
// its arguments, as the file wrote them. What the names mean is the host's
// business (PlatformDependent/iPhonePlayer/ServiceCalls.h); this layer only
// reads the words.

#include <string>
#include <vector>

struct ScriptedCallArgument
{
    enum Kind
    {
        kNumber,
        kText,
        kNull,
        // "(0,0,0,1)": numbers.
        kStruct,
        // ["a","b"]: texts.
        kTextList,
        // "@N": the N-th object the file's calls made, from 1.
        kObject,
    };
    Kind kind;
    double number = 0.0; // kNumber; kObject: N
    bool integer = false; // kNumber written without a fraction or exponent
    std::string text;     // kText
    std::vector<double> numbers;     // kStruct
    std::vector<std::string> texts;  // kTextList
};

struct ScriptedCall
{
    std::string name; // "CLASS::METHOD"
    std::vector<ScriptedCallArgument> arguments;
    // "file:line" and the line itself, for messages about a call that does
    // not fit.
    std::string where;
    std::string lineText;
};

// The whole word as a finite number; integer tells whether it was written
// without a fraction or an exponent. False for anything else.
bool ParseScriptedNumber(const std::string& word, double* value, bool* integer);

// Reads what follows the word "call": the name, then the arguments separated
// by spaces or tabs. False with the reason for anything that is not one of
// the argument forms.
bool ParseScriptedCall(const std::string& rest, ScriptedCall* call, std::string* error);

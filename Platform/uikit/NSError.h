#pragma once
// Foundation's error object as the platform layers hand it to completions:
// a domain, a code and the text shown to the user.

#include <string>

struct NSError
{
    std::string domain;
    int code = 0;
    std::string localizedDescription;
    // Why it went wrong, where the error says; empty when it does not.
    std::string localizedFailureReason;

    // The object's description, as "%@" prints it.
    std::string Description() const
    {
        return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + localizedDescription + "\"";
    }
};

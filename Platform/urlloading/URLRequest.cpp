#include "Platform/urlloading/URLRequest.h"

#include <strings.h>

void URLRequest::SetHeader(const std::string& name, const std::string& value)
{
    for (auto& header : headers)
    {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
        {
            header.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

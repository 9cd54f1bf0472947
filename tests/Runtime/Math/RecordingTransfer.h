#pragma once
// A transfer that records what a Transfer member hands it: each leaf as
// "path=value" (nested records join names with '.'), plus version and align
// steps. Values are read from a queue first when one is given, so the same
// fixture checks that a Transfer writes read values back.

#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

class RecordingTransfer
{
public:
    std::vector<std::string> events;
    std::deque<double> valuesToRead;

    template<class T>
    void Transfer(T& value, const char* name)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            if (!valuesToRead.empty())
            {
                value = static_cast<T>(valuesToRead.front());
                valuesToRead.pop_front();
            }
            std::ostringstream text;
            text << m_Prefix << name << "=" << +value;
            events.push_back(text.str());
        }
        else
        {
            std::string saved = m_Prefix;
            m_Prefix += std::string(name) + ".";
            value.Transfer(*this);
            m_Prefix = saved;
        }
    }

    void SetVersion(int version) { events.push_back(m_Prefix + "version " + std::to_string(version)); }
    void Align() { events.push_back(m_Prefix + "align"); }

private:
    std::string m_Prefix;
};

#pragma once
// Time zones by name, read from the system's zone files (Debian's tzdata
// under /usr/share/zoneinfo, the TZif format). Immutable once made; any
// thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NSTimeZone
{
public:
    // timeZoneWithName:: the zone of that name ("Europe/Paris", "UTC"), or
    // null when the name is not a zone file's (names with "." or ".."
    // components, or starting with "/", are none).
    static std::shared_ptr<const NSTimeZone> TimeZoneWithName(const std::string& name);

    const std::string& GetName() const { return m_Name; }
    // [Units: s east of UTC] at that moment, seconds since 2001-01-01 UTC.
    int SecondsFromGMT(double secondsSince2001) const;

private:
    struct Transition
    {
        int64_t at; // seconds since 1970
        int offset;
    };

    std::string m_Name;
    // Before the first transition (or without any).
    int m_InitialOffset = 0;
    std::vector<Transition> m_Transitions;

    // False when bytes are not a TZif file.
    bool Parse(const std::string& bytes);
};

// Seconds between 1970-01-01 and 2001-01-01, both UTC.
const int64_t kSecondsFrom1970To2001 = 978307200;

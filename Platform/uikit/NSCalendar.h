#pragma once
// Calendars by identifier, and the date arithmetic the notification
// scheduler repeats with. The Gregorian calendar steps by its own civil
// dates; the others by ICU's calendar of the same identifier, whose months
// and years are their own. Immutable; any thread.

#include <memory>
#include <string>

class NSTimeZone;

extern const char* const NSGregorianCalendar;
extern const char* const NSBuddhistCalendar;
extern const char* const NSChineseCalendar;
extern const char* const NSHebrewCalendar;
extern const char* const NSIslamicCalendar;
extern const char* const NSIslamicCivilCalendar;
extern const char* const NSJapaneseCalendar;
extern const char* const NSRepublicOfChinaCalendar;
extern const char* const NSPersianCalendar;
extern const char* const NSIndianCalendar;
extern const char* const NSISO8601Calendar;

// NSCalendarUnit values, as notifications' repeat intervals hold them.
enum NSCalendarUnit : unsigned
{
    NSEraCalendarUnit = 2,
    NSYearCalendarUnit = 4,
    NSMonthCalendarUnit = 8,
    NSDayCalendarUnit = 16,
    NSHourCalendarUnit = 32,
    NSMinuteCalendarUnit = 64,
    NSSecondCalendarUnit = 128,
    NSWeekCalendarUnit = 256,
};

class NSCalendar
{
public:
    // One of the eleven identifiers above, or null.
    static std::shared_ptr<const NSCalendar> CalendarWithIdentifier(const std::string& identifier);
    // The user's calendar: the Gregorian one.
    static std::shared_ptr<const NSCalendar> CurrentCalendar();

    const std::string& GetIdentifier() const { return m_Identifier; }

    // The date one unit after date (seconds since 2001-01-01 UTC): minutes
    // and hours as elapsed time; days, weeks, months and years of this
    // calendar on the wall clock of the zone (UTC when null), a day of the
    // month past the end of the new month taking its last day. False for
    // other units.
    bool DateByAddingUnit(double date, unsigned unit, const NSTimeZone* zone, double* next) const;

private:
    explicit NSCalendar(const std::string& identifier) : m_Identifier(identifier) {}
    std::string m_Identifier;
};

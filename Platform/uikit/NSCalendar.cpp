/*
 * Steps a date by one calendar unit. Minutes and hours are plain seconds added to the date. For
 * longer units the Gregorian calendar turns the date into wall-clock days and time of day, changes
 * the civil date, and goes back to UTC with the zone's offset; the other calendars leave this to
 * ICU. Dates come in and go out as seconds since 2001, while the work between is done from 1970.
 */
#include "Platform/uikit/NSCalendar.h"

#include "Platform/uikit/NSTimeZone.h"

#include <unicode/ucal.h>

#include <cmath>
#include <vector>

const char* const NSGregorianCalendar = "gregorian";
const char* const NSBuddhistCalendar = "buddhist";
const char* const NSChineseCalendar = "chinese";
const char* const NSHebrewCalendar = "hebrew";
const char* const NSIslamicCalendar = "islamic";
const char* const NSIslamicCivilCalendar = "islamic-civil";
const char* const NSJapaneseCalendar = "japanese";
const char* const NSRepublicOfChinaCalendar = "roc";
const char* const NSPersianCalendar = "persian";
const char* const NSIndianCalendar = "indian";
const char* const NSISO8601Calendar = "iso8601";

namespace
{
// Ends with a null pointer, which is what stops the search in CalendarWithIdentifier.
const char* const* Identifiers()
{
    static const char* const identifiers[] = {
        NSGregorianCalendar, NSBuddhistCalendar,        NSChineseCalendar, NSHebrewCalendar,
        NSIslamicCalendar,   NSIslamicCivilCalendar,    NSJapaneseCalendar, NSRepublicOfChinaCalendar,
        NSPersianCalendar,   NSIndianCalendar,          NSISO8601Calendar,  nullptr};
    return identifiers;
}

// Civil dates from and to days since 1970-01-01 (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    // Years are counted from March here, so a leap day is the last day of its year and January and
    // February belong to the year before.
    year -= month <= 2;
    // Rounds down for negative years too: year -1 gives (-1 - 399) / 400 = -1, where plain
    // division would give 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
    // 61 for May.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the days in 400 years, 719468 those from 0000-03-01 to 1970-01-01. For 1970-01-01
    // the era is 4 and dayOfEra 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int64_t* year, int* month, int* day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // The corrections take the leap days out before dividing by 365. On the era's last day, 146096
    // - 100 + 4 - 1 = 145999 gives year 399; undivided by them, 146096 / 365 would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthPart = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * monthPart + 2) / 5 + 1);
    *month = int(monthPart < 10 ? monthPart + 3 : monthPart - 9);
    *year = yearOfEra + era * 400 + (*month <= 2);
}

// The distance between the firsts of two months; December measures to January of the next year.
int DaysInMonth(int64_t year, int month)
{
    return int(DaysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) -
               DaysFromCivil(year, month, 1));
}

int Offset(const NSTimeZone* zone, double date)
{
    return zone != nullptr ? zone->SecondsFromGMT(date) : 0;
}

// Days to years of a calendar other than the Gregorian one, stepped by ICU's
// calendar of that identifier on the wall clock of the zone.
bool AddWithICU(const std::string& identifier, double date, unsigned unit, const NSTimeZone* zone, double* next)
{
    // These starting values are the day step; a week is seven of them.
    UCalendarDateFields field = UCAL_DATE;
    int amount = 1;
    if (unit == NSWeekCalendarUnit)
        amount = 7;
    else if (unit == NSMonthCalendarUnit)
        field = UCAL_MONTH;
    else if (unit == NSYearCalendarUnit)
        field = UCAL_YEAR;
    const std::string zoneName = zone != nullptr ? zone->GetName() : "UTC";
    // Widening each char to UTF-16 is enough because TimeZoneWithName accepts only ASCII names.
    std::vector<UChar> zoneID(zoneName.begin(), zoneName.end());
    const std::string locale = "en@calendar=" + identifier;
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* calendar = ucal_open(zoneID.data(), int32_t(zoneID.size()), locale.c_str(), UCAL_DEFAULT, &status);
    if (U_FAILURE(status))
        return false;
    ucal_setMillis(calendar, (date + double(kSecondsFrom1970To2001)) * 1000.0, &status);
    ucal_add(calendar, field, amount, &status);
    const UDate stepped = ucal_getMillis(calendar, &status);
    ucal_close(calendar);
    // One check serves the three calls above, since ICU functions do nothing once status holds a
    // failure. The calendar is closed first, so neither way out leaks it.
    if (U_FAILURE(status))
        return false;
    *next = stepped / 1000.0 - double(kSecondsFrom1970To2001);
    return true;
}
} // namespace

std::shared_ptr<const NSCalendar> NSCalendar::CalendarWithIdentifier(const std::string& identifier)
{
    for (const char* const* known = Identifiers(); *known != nullptr; ++known)
    {
        if (identifier == *known)
            return std::shared_ptr<const NSCalendar>(new NSCalendar(identifier));
    }
    return nullptr;
}

std::shared_ptr<const NSCalendar> NSCalendar::CurrentCalendar()
{
    return CalendarWithIdentifier(NSGregorianCalendar);
}

bool NSCalendar::DateByAddingUnit(double date, unsigned unit, const NSTimeZone* zone, double* next) const
{
    // Dates past a million years are not stepped: the day count would not
    // stay exact in a double.
    if (!std::isfinite(date) || std::fabs(date) > 3.0e13)
        return false;
    // Decided before the identifier is looked at, so these steps are the same in all calendars and
    // ignore clock changes in the zone.
    if (unit == NSMinuteCalendarUnit || unit == NSHourCalendarUnit)
    {
        *next = date + (unit == NSMinuteCalendarUnit ? 60.0 : 3600.0);
        return true;
    }
    if (unit != NSDayCalendarUnit && unit != NSWeekCalendarUnit && unit != NSMonthCalendarUnit &&
        unit != NSYearCalendarUnit)
        return false;
    if (m_Identifier != NSGregorianCalendar)
        return AddWithICU(m_Identifier, date, unit, zone, next);
    const int offset = Offset(zone, date);
    const double local = date + offset + double(kSecondsFrom1970To2001);
    // Rounding down keeps timeOfDay from going negative before 1970: a local time of -1 is day -1
    // at 86399 seconds.
    const double days = std::floor(local / 86400.0);
    const double timeOfDay = local - days * 86400.0;
    int64_t year;
    int month, day;
    CivilFromDays(int64_t(days), &year, &month, &day);
    // The day may now lie past the month's end, as 31 January + 1 = 32; counting days from the
    // first of the month below turns that into 1 February.
    if (unit == NSDayCalendarUnit || unit == NSWeekCalendarUnit)
        day += unit == NSDayCalendarUnit ? 1 : 7;
    else if (unit == NSMonthCalendarUnit)
    {
        // December gives year + 1 and 12 % 12 + 1 = 1; in other months 'month / 12' is 0.
        year += month / 12;
        month = month % 12 + 1;
    }
    else
        ++year;
    if (unit == NSMonthCalendarUnit || unit == NSYearCalendarUnit)
    {
        // 31 January becomes 28 or 29 February, and 29 February 2024 plus a year becomes 28
        // February 2025.
        const int last = DaysInMonth(year, month);
        if (day > last)
            day = last;
    }
    const double steppedLocal = double(DaysFromCivil(year, month, 1) + day - 1) * 86400.0 + timeOfDay -
                                double(kSecondsFrom1970To2001);
    // The wall time back to UTC with the offset in force then.
    double stepped = steppedLocal - offset;
    // The first guess uses the old offset only to find the new one. Noon in Paris on the eve of
    // summer time: the guess for the next noon is 11:00 UTC, where the offset is already 7200, so
    // the result is 10:00 UTC and the clock still shows noon.
    stepped = steppedLocal - Offset(zone, stepped);
    *next = stepped;
    return true;
}

#pragma once
// The day-count date scale of the codes: an IEEE 754 double holding whole days since
// 30.12.1899 00:00, its fraction the time of day. Before that day the integer part counts
// backwards and the fraction is still the time of day: -1.25 is 29.12.1899 06:00.
// The scale has no time zone: the date and time of a QDateTime are taken as they read.
#include <QDate>
#include <QDateTime>

namespace vorlan::talons {

// The first and the last representable instant: 01.01.0001 00:00 and 31.12.9999 23:59:59.999.
inline constexpr double kMinDayCount = -693593.0;
inline constexpr double kMaxDayCount = 2958465.99999999;

QDate DayCountEpoch(); // 30.12.1899

// A finite value between kMinDayCount and kMaxDayCount.
bool IsValidDayCount(double value);

// An invalid (null) QDateTime or QDate gives 0; an invalid QTime counts as 00:00.
double DateTimeToDayCount(const QDateTime& dt);
double DateToDayCount(QDate date);
double DayCountOf(QDate date, QTime time);

// The date and the time of day of a value; false (outputs untouched) outside the valid range.
// Works on the wall clock alone, so no time zone can shift the result.
bool DayCountToDateAndTime(double value, QDate& date, QTime& time);

// Rounded to the millisecond; the result's time spec is Qt::LocalTime (a wall-clock time that
// falls into a daylight-saving gap of the local zone is moved by QDateTime). A value outside the
// valid range (or NaN, or an infinity) gives an invalid QDateTime.
QDateTime DayCountToDateTime(double value);

// "yyyy-MM-ddTHH:mm:ss" (".zzz" appended when the milliseconds are not 0), without a zone;
// empty for a value outside the valid range.
QString DayCountToIsoString(double value);

} // namespace vorlan::talons

/*
 * Converts between Qt dates and times and the day-count double. Both directions treat the value as
 * whole days plus a non-negative time of day. Before the epoch the fraction is therefore
 * subtracted: 28.12.1899 18:00 gives -2 - 0.75 = -2.75. Reading -2.75 truncates it to -2 days and
 * 0.75 × 86400000 = 64800000 ms, which is 18:00.
 */
#include "talons/DayCount.h"

#include <cmath>

namespace vorlan::talons {
namespace {
constexpr qint64 kMsPerDay = 86400000;
}

QDate DayCountEpoch() {
    return QDate(1899, 12, 30);
}

bool IsValidDayCount(double value) {
    return std::isfinite(value) && value >= kMinDayCount && value <= kMaxDayCount;
}

double DateToDayCount(QDate date) {
    if (!date.isValid()) return 0;
    return double(DayCountEpoch().daysTo(date));
}

double DayCountOf(QDate date, QTime time) {
    if (!date.isValid()) return 0;
    const double days = DateToDayCount(date);
    const double fraction = time.isValid() ? double(time.msecsSinceStartOfDay()) / double(kMsPerDay) : 0.0;
    // A date on or after the epoch has days >= 0, so its fraction is added.
    return days < 0 ? days - fraction : days + fraction;
}

double DateTimeToDayCount(const QDateTime& dt) {
    if (!dt.isValid()) return 0;
    return DayCountOf(dt.date(), dt.time());
}

bool DayCountToDateAndTime(double value, QDate& date, QTime& time) {
    if (!IsValidDayCount(value)) return false;
    const double whole = std::trunc(value);
    qint64 days = qint64(whole);
    // For a negative value, value - whole is negative, so fabs restores the time of day before it
    // is rounded to the nearest millisecond.
    qint64 ms = std::llround(std::fabs(value - whole) * double(kMsPerDay));
    // For example, 0.9999999999 rounds to 86400000 ms, so it reads as day 1 at 00:00.
    if (ms >= kMsPerDay) { // the time of day rounded up to midnight: the next day
        days += 1;
        ms = 0;
    }
    const QDate d = DayCountEpoch().addDays(days);
    // Rolling over to the next day can step past 31.12.9999, which is checked here.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) return false;
    date = d;
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return true;
}

QDateTime DayCountToDateTime(double value) {
    QDate date;
    QTime time;
    if (!DayCountToDateAndTime(value, date, time)) return {};
    return QDateTime(date, time, Qt::LocalTime);
}

QString DayCountToIsoString(double value) {
    QDate date;
    QTime time;
    if (!DayCountToDateAndTime(value, date, time)) return {};
    // Milliseconds are written only when non-zero: 0.5 gives "1899-12-30T12:00:00".
    const QString t =
        time.toString(time.msec() != 0 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    return date.toString(Qt::ISODate) + u'T' + t;
}

} // namespace vorlan::talons

#pragma once
#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace vorlan::db {

// An exact NUMERIC/DECIMAL value: value * 10^scale (scale <= 0).
struct Numeric {
    qint64 value = 0;
    int scale = 0;

    double toDouble() const;
    QString toString() const; // "12.500" for {12500, -3}
    static Numeric fromString(const QString& text, int scale, bool* ok = nullptr);
    // Rescales to the given scale, rounding half away from zero.
    Numeric rescaled(int newScale) const;
    friend bool operator==(const Numeric& a, const Numeric& b) {
        return a.rescaled(std::min(a.scale, b.scale)).value == b.rescaled(std::min(a.scale, b.scale)).value;
    }
};

} // namespace vorlan::db

Q_DECLARE_METATYPE(vorlan::db::Numeric)

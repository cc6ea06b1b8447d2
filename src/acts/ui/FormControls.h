#pragma once
// The named controls the register's parameter windows (report windows, group print) are built from.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLocale>
#include <QSpinBox>
#include <QStringList>

namespace vorlan::acts::controls {

inline QDateEdit* dateBox(QWidget* parent, const char* name, const QDate& date,
                          const QString& format = QStringLiteral("dd.MM.yyyy")) {
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setLocale(QLocale(QLocale::Russian, QLocale::Russia)); // month names of the month pickers
    edit->setDisplayFormat(format);
    return edit;
}

inline QComboBox* listBox(QWidget* parent, const char* name, const QStringList& items = {},
                          int current = -1) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(current);
    return box;
}

inline QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A landfill or carrier box choosing several, showing `allText` while nothing is chosen.
template <typename Box> Box* selectBox(QWidget* parent, const char* name, const QString& allText) {
    auto* box = new Box(parent);
    box->setObjectName(QLatin1String(name));
    box->setExtendetSelect(true);
    box->setDefaultText(allText);
    box->clear_all();
    box->setMinimumWidth(260);
    return box;
}

inline QSpinBox* talonBox(QWidget* parent, const char* name) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 999999);
    return box;
}

} // namespace vorlan::acts::controls

#pragma once
// The named controls that parameter and filter rows are built from (the register's report windows,
// the group print, the filters of the list windows).
#include "widgets/DateBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStringList>

namespace vorlan::frame::controls {

// A date (or, for the month pickers, a month shown as "Декабрь 2026") from 01.01.2000 to five years
// after today.
inline widgets::DateBox* dateBox(QWidget* parent, const char* name, const QDate& date,
                                 widgets::DateBox::Kind kind = widgets::DateBox::Kind::Date) {
    auto* edit = new widgets::DateBox(kind, QDateTime(date, QTime(0, 0)), parent);
    edit->setObjectName(QLatin1String(name));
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

// What a filter box shows while nothing is chosen: every row passes.
inline const QString kAllChosen = QStringLiteral("==ВСЕ==");

// A landfill or carrier box choosing several, showing `allText` while nothing is chosen.
template <typename Box>
Box* selectBox(QWidget* parent, const char* name, const QString& allText = kAllChosen,
               int minimumWidth = 260) {
    auto* box = new Box(parent);
    box->setObjectName(QLatin1String(name));
    box->setExtendetSelect(true);
    box->setDefaultText(allText);
    box->clear_all();
    box->setMinimumWidth(minimumWidth);
    return box;
}

inline QSpinBox* talonBox(QWidget* parent, const char* name) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 999999);
    return box;
}

// The rows of a parameter window, top to bottom: a caption in the first column and one control across
// the other three, or two controls with a word between them ("от" … "до").
class ParameterRows {
public:
    explicit ParameterRows(QWidget* window) : m_window(window), m_grid(new QGridLayout) {}

    QGridLayout* layout() const { return m_grid; }
    // The next row's index, taken for a row laid out by hand.
    int take() { return m_row++; }

    // An empty caption leaves the first column free.
    void add(const QString& caption, QWidget* control) {
        add(caption.isEmpty() ? nullptr : new QLabel(caption, m_window), control);
    }
    void add(QLabel* caption, QWidget* control) {
        if (caption) m_grid->addWidget(caption, m_row, 0);
        m_grid->addWidget(control, m_row++, 1, 1, 3);
    }
    void add(const QString& caption, QWidget* from, const QString& between, QWidget* to) {
        m_grid->addWidget(new QLabel(caption, m_window), m_row, 0);
        m_grid->addWidget(from, m_row, 1);
        m_grid->addWidget(new QLabel(between, m_window), m_row, 2);
        m_grid->addWidget(to, m_row++, 3);
    }
    // A control across all four columns.
    void addWide(QWidget* control) { m_grid->addWidget(control, m_row++, 0, 1, 4); }

private:
    QWidget* m_window;
    QGridLayout* m_grid;
    int m_row = 0;
};

} // namespace vorlan::frame::controls

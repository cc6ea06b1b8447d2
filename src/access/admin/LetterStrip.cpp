/*
 * Draws the letter strip as a row of push-button cells, one per character of letterStrip(),
 * numbered from 1, and turns a mouse press into cellClicked with the number of the cell hit.
 * setState stores the chosen cell and the show-deleted flag and repaints, so a cell is drawn
 * sunken when it is the chosen one, or when it is kShowDeletedCell while deleted users are shown.
 */
#include "access/admin/LetterStrip.h"

#include "access/Users.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace vorlan::access {

LetterStrip::LetterStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintBox1"));
    setToolTip(QStringLiteral("Выберите первую букву фамилии"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LetterStrip::setState(int selectedCell, bool showDeleted) {
    m_selected = selectedCell;
    m_showDeleted = showDeleted;
    update();
}

int LetterStrip::letterWidth() const {
    // Every cell is as wide as the letter "Ш" in the widget's font, whatever letter it shows.
    return fontMetrics().horizontalAdvance(QStringLiteral("Ш"));
}

QSize LetterStrip::sizeHint() const {
    const int cells = int(letterStrip().size());
    // Width is the right edge of the last cell plus 4; height is the font height plus 10.
    return {letterCellRect(cells, letterWidth(), 1).right() + 4, fontMetrics().height() + 10};
}

void LetterStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString& letters = letterStrip();
    for (int k = 1; k <= letters.size(); ++k) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = letterCellRect(k, letterWidth(), height());
        option.text = letters[k - 1];
        const bool pressed = k == m_selected || (k == kShowDeletedCell && m_showDeleted);
        option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    }
}

void LetterStrip::mousePressEvent(QMouseEvent* event) {
    const int cell = letterCellAt(event->position().toPoint().x(), letterWidth());
    // Results of 0 or below mean the press missed every cell, and no signal is sent.
    if (cell > 0) emit cellClicked(cell);
}

} // namespace vorlan::access

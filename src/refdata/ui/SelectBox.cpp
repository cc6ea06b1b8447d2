/*
 * Draws and drives the selection boxes: a read-only line edit whose right text margin leaves room
 * for two painted buttons, find at the right edge and delete to its left. Mouse tracking keeps the
 * hovered button highlighted; a press and a release on the same button click it, and anything else
 * goes to the line edit. The find button, a double-click and the drop-down keys all reach the
 * virtual FindButtonClick. The delete button raises its signal, resets to the default text and
 * raises OnSelectChange. TSpravochikSelectBox adds one chosen entry and a list of entries over
 * reference records.
 */
#include "refdata/ui/SelectBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace vorlan::refdata {

namespace {

// The button pictures, normal and highlighted: a magnifying glass (FIND1, FIND2) and a cross
// (DEL1, DEL2).
void paintFind(QPainter& p, const QRect& r, bool highlighted) {
    const QColor color = highlighted ? QColor(0, 102, 204) : QColor(96, 96, 96);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6));
    p.setBrush(highlighted ? QColor(204, 229, 255) : QColor(240, 240, 240));
    const QPointF c(r.left() + 6.5, r.center().y() - 1.5);
    p.drawEllipse(c, 4.0, 4.0);
    p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() + 3.2, c.y() + 3.2), QPointF(c.x() + 7.0, c.y() + 7.0));
    p.restore();
}

void paintDelete(QPainter& p, const QRect& r, bool highlighted) {
    const QColor color = highlighted ? QColor(204, 0, 0) : QColor(128, 128, 128);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap));
    const QPointF c(r.center().x() + 0.5, r.center().y() + 0.5);
    p.drawLine(QPointF(c.x() - 3.5, c.y() - 3.5), QPointF(c.x() + 3.5, c.y() + 3.5));
    p.drawLine(QPointF(c.x() - 3.5, c.y() + 3.5), QPointF(c.x() + 3.5, c.y() - 3.5));
    p.restore();
}

} // namespace

// ---- TSelectBox

TSelectBox::TSelectBox(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setMouseTracking(true);
    // 2 × 16 = 32 pixels on the right keep the text from running under the buttons.
    setTextMargins(0, 0, 2 * kButtonWidth, 0);
    // A chosen name longer than the box shows its beginning, not its end.
    connect(this, &QLineEdit::textChanged, this, [this] {
        // While the box has focus the cursor stays where the user put it.
        if (!hasFocus()) setCursorPosition(0);
    });
}

void TSelectBox::setDefaultText(const QString& text) {
    // The shown text follows the new default only when it showed the old default and nothing is
    // selected; a chosen name stays.
    const bool showingDefault = QLineEdit::text() == m_defaultText;
    m_defaultText = text;
    if (showingDefault && m_selectedId.isNull()) setText(text);
}

void TSelectBox::setDeleteEnabled(bool on) {
    m_deleteEnabled = on;
    update();
}

void TSelectBox::clear_all() {
    m_selectedId = QVariant();
    setText(m_defaultText);
}

QRect TSelectBox::clientRect() const {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return rect().adjusted(frame, frame, -frame, -frame);
}

QRect TSelectBox::findButtonRect() const {
    const QRect c = clientRect();
    // Example: width 200 and frame 2 give a client right edge of 197, so find spans x 182–197 and
    // delete 166–181.
    return QRect(c.right() + 1 - kButtonWidth, c.top(), kButtonWidth, c.height());
}

QRect TSelectBox::deleteButtonRect() const {
    return findButtonRect().translated(-kButtonWidth, 0);
}

TSelectBox::Part TSelectBox::partAt(const QPoint& pos) const {
    if (findButtonRect().contains(pos)) return Part::Find;
    if (deleteButtonRect().contains(pos)) return Part::Delete;
    return Part::None;
}

void TSelectBox::setHover(Part part) {
    // The cursor and the repaint change only when the hovered part changes.
    if (part == m_hover) return;
    m_hover = part;
    if (part == Part::None)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    update();
}

void TSelectBox::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter p(this);
    const bool enabled = isEnabled();
    paintFind(p, findButtonRect(), enabled && m_hover == Part::Find);
    // Delete is highlighted only while the box is enabled, deletion is allowed and the pointer is
    // over it.
    paintDelete(p, deleteButtonRect(), enabled && m_deleteEnabled && m_hover == Part::Delete);
}

void TSelectBox::mouseMoveEvent(QMouseEvent* event) {
    setHover(partAt(event->position().toPoint()));
    // Over a button the line edit's own move handling, such as drag-selection, is skipped.
    if (m_hover == Part::None) QLineEdit::mouseMoveEvent(event);
}

void TSelectBox::leaveEvent(QEvent* event) {
    setHover(Part::None);
    QLineEdit::leaveEvent(event);
}

void TSelectBox::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

void TSelectBox::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a button is remembered; any other press goes to the line edit.
    m_pressed = event->button() == Qt::LeftButton ? partAt(event->position().toPoint()) : Part::None;
    if (m_pressed == Part::None) QLineEdit::mousePressEvent(event);
}

void TSelectBox::mouseReleaseEvent(QMouseEvent* event) {
    const Part pressed = m_pressed;
    m_pressed = Part::None;
    // Releasing away from the pressed button cancels the click, as on a push button.
    if (pressed == Part::None || partAt(event->position().toPoint()) != pressed) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    if (!isEnabled()) return;
    if (pressed == Part::Find)
        FindButtonClick();
    else if (m_deleteEnabled)
        DeleteButtonClick();
}

void TSelectBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) FindButtonClick();
}

void TSelectBox::keyPressEvent(QKeyEvent* event) {
    // The keys that open a drop-down list open the choice.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool opens =
        (event->key() == Qt::Key_Space && mods == Qt::NoModifier) ||
        (event->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
        ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && mods == Qt::AltModifier);
    if (!opens) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (isEnabled()) FindButtonClick();
}

void TSelectBox::FindButtonClick() {
    emit OnFindButtonClick();
}

void TSelectBox::DeleteButtonClick() {
    // OnDeleteButtonClick is raised before the reset, so its handlers still see the old selection;
    // the virtual clear_all also clears a typed box's own state.
    emit OnDeleteButtonClick();
    m_selectedId = QVariant();
    setText(m_defaultText);
    clear_all();
    emit OnSelectChange();
}

// ---- TSpravochikSelectBox

TSpravochikSelectBox::TSpravochikSelectBox(QWidget* parent) : TSelectBox(parent) {
    setDefaultText(QString());
    setText(QString());
}

CachSpravochnik TSpravochikSelectBox::Selected() const {
    // A null SelectedID reads as -1.
    return {SelectedID().isNull() ? -1 : SelectedID().toInt(), m_selected.name, m_selected.dop};
}

void TSpravochikSelectBox::setSelected(const CachSpravochnik& entry) {
    if (entry.id < 0) {
        setSelectedID(QVariant());
        m_selected = {-1, QString(), QString()};
        m_array.clear();
        setText(QString());
    } else {
        setSelectedID(entry.id);
        m_selected = entry;
        m_array = {entry};
        // With ShowKod, id 12 named N shows "12 - N".
        setText(m_showKod ? QString::number(entry.id) + QStringLiteral(" - ") + entry.name : entry.name);
    }
    emit OnSelectChange();
}

void TSpravochikSelectBox::setSelectedArray(const arraySpravochnik& entries) {
    // Two entries A and B show "A,B,"; SelectedID and the single entry change only for exactly one
    // entry and keep their previous values otherwise.
    m_array = entries;
    QString text;
    for (const CachSpravochnik& e : entries)
        text += e.name + QLatin1Char(',');
    setText(text);
    if (entries.size() == 1) {
        setSelectedID(entries.first().id);
        m_selected = entries.first();
    }
    emit OnSelectChange();
}

QString TSpravochikSelectBox::SelectedKod() const {
    QString ids;
    for (const CachSpravochnik& e : m_array)
        ids += QString::number(e.id) + QLatin1Char(',');
    return ids;
}

void TSpravochikSelectBox::SelectFromID(int id, const arraySpravochnik& entries) {
    for (const CachSpravochnik& e : entries)
        if (e.id == id) {
            setSelected(e);
            return;
        }
    // No match clears the selection, which still raises OnSelectChange.
    setSelected({-1, QString(), QString()});
}

void TSpravochikSelectBox::clear_all() {
    // The base resets the id and the text; the chosen entry and the list are cleared here.
    TSelectBox::clear_all();
    m_selected = {-1, QString(), QString()};
    m_array.clear();
}

} // namespace vorlan::refdata

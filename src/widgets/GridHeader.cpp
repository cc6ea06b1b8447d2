/*
 * Two header views for the grid. GridHeader paints each section's lower title itself, then paints
 * the group titles over neighbouring visible sections after the base paint. Its optional filter
 * row is a band of QLineEdits under the titles, one per logical column, which ensureEditors
 * creates on demand and layoutEditors places whenever sections resize, move, change count or
 * change geometry. Mouse events in that band are kept from the base class so they neither sort,
 * move nor resize. GridRowHeader paints row numbers, a current-row triangle and tick boxes read
 * from the DataGridModel, and reports clicks on a box as tickClicked.
 */
#include "widgets/GridHeader.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

#include <cmath>

namespace vorlan::widgets {

namespace {

constexpr int kTickBox = 13;
constexpr int kTitleMargin = 3; // left and right of a title's text
constexpr int kSortMark = 7;    // the sort triangle, kTitleMargin apart from the text

// Both split at the first '|': "Sums|Net" gives group "Sums" and leaf "Net". Without a bar there
// is no group and the whole title is the leaf, and any later bar stays in the leaf.
QString groupPart(const QString& title) {
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? QString() : title.left(bar);
}

QString leafPart(const QString& title) {
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? title : title.mid(bar + 1);
}

} // namespace

// ---- GridHeader

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    // The base indicator stays off because paintTitle draws its own sort marks.
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(8);
    connect(this, &QHeaderView::sectionResized, this, &GridHeader::layoutEditors);
    connect(this, &QHeaderView::sectionMoved, this, &GridHeader::layoutEditors);
    // A new section count needs its missing editors before they can be placed.
    connect(this, &QHeaderView::sectionCountChanged, this, [this] {
        ensureEditors();
        layoutEditors();
    });
    connect(this, &QHeaderView::geometriesChanged, this, &GridHeader::layoutEditors);
    // The modifiers are read at click time, so the receiver can tell a plain click from one made
    // with keys held.
    connect(this, &QHeaderView::sectionClicked, this,
            [this](int logical) { emit titleClicked(logical, QGuiApplication::keyboardModifiers()); });
}

int GridHeader::lineHeight() const {
    // One line of titles or of the filter row: the font height plus 8 pixels of padding.
    return fontMetrics().height() + 8;
}

QString GridHeader::titleOf(int logical) const {
    return model() ? model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

int GridHeader::titleLevels() const {
    // One visible grouped column makes the whole header two lines tall. Hidden columns do not
    // count.
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i) && titleOf(i).contains(u'|')) return 2;
    return 1;
}

int GridHeader::titleFitWidth(const QString& title) const {
    const QString leaf = leafPart(title);
    if (leaf.isEmpty()) return 0;
    // The text's exact width rounded up, and a pixel for the eliding's rounding.
    const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(leaf))) + 1;
    return text + 3 * kTitleMargin + kSortMark;
}

QSize GridHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    // Only the height is set here: the title lines plus one line for the filter row; the width
    // comes from the base class.
    s.setHeight(titlesHeight() + (m_filterRow ? lineHeight() : 0));
    return s;
}

void GridHeader::setSortKeys(const QList<GridSortKey>& keys) {
    m_sort = keys;
    viewport()->update();
}

// The parent's geometry update and geometriesChanged let the table rebuild its margins for the new
// header height. Editors are kept when the row hides; layoutEditors hides them.
void GridHeader::setFilterRowVisible(bool on) {
    if (m_filterRow == on) return;
    m_filterRow = on;
    ensureEditors();
    layoutEditors();
    updateGeometry();
    if (auto* p = parentWidget()) p->updateGeometry();
    emit geometriesChanged();
}

void GridHeader::setFilterable(int logical, bool on) {
    if (logical < 0) return;
    // Columns not yet set grow in as filterable. Negative indexes are ignored.
    if (size_t(logical) >= m_filterable.size()) m_filterable.resize(size_t(logical) + 1, true);
    m_filterable[size_t(logical)] = on;
    layoutEditors();
}

QLineEdit* GridHeader::filterEditor(int logical) const {
    return logical >= 0 && size_t(logical) < m_editors.size() ? m_editors[size_t(logical)] : nullptr;
}

void GridHeader::setFilterText(int logical, const QString& text) {
    // While the filter row is hidden no editor exists yet for a new column, so the text is then
    // dropped.
    ensureEditors();
    if (QLineEdit* e = filterEditor(logical); e && e->text() != text) e->setText(text);
}

void GridHeader::ensureEditors() {
    if (!m_filterRow) return;
    // Editors are appended one per logical index and never removed when the count shrinks. Each
    // lambda captures its index, so editor i always reports column i.
    while (m_editors.size() < size_t(count())) {
        const int logical = int(m_editors.size());
        auto* editor = new QLineEdit(viewport());
        editor->setFrame(false);
        editor->setClearButtonEnabled(false);
        connect(editor, &QLineEdit::textChanged, this,
                [this, logical](const QString& text) { emit filterEdited(logical, text); });
        m_editors.push_back(editor);
    }
    m_filterable.resize(std::max(m_filterable.size(), m_editors.size()), true);
}

void GridHeader::layoutEditors() {
    const int top = titlesHeight(), h = lineHeight();
    for (size_t i = 0; i < m_editors.size(); ++i) {
        QLineEdit* e = m_editors[i];
        const int logical = int(i);
        // Editors beyond the section count, on hidden sections or on unfilterable columns stay
        // hidden. The others sit 1 pixel inside the band lines drawn by paintSection, at the
        // section's viewport position, so they follow scrolling and moved sections.
        const bool show = m_filterRow && logical < count() && !isSectionHidden(logical) &&
                          (i >= m_filterable.size() || m_filterable[i]);
        e->setVisible(show);
        if (show)
            e->setGeometry(sectionViewportPosition(logical) + 1, top + 1, sectionSize(logical) - 2, h - 2);
    }
}

void GridHeader::resizeEvent(QResizeEvent* event) {
    QHeaderView::resizeEvent(event);
    layoutEditors();
}

void GridHeader::paintTitle(QPainter* painter, const QRect& rect, const QString& text, int logical,
                            bool leaf) const {
    // The style draws the section background with no text; the text is drawn below so that eliding
    // and the sort mark stay under this code's control.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    opt.text.clear();
    opt.state |= isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    QRect textRect = rect.adjusted(kTitleMargin, 1, -kTitleMargin, -1);
    int sortPos = -1;
    bool ascending = true;
    // Only leaf titles get a mark. sortPos is the key's index, shown from 1 when several keys
    // sort.
    for (qsizetype i = 0; leaf && i < m_sort.size(); ++i)
        if (m_sort[i].column == logical) {
            sortPos = int(i);
            ascending = m_sort[i].ascending;
        }
    if (sortPos >= 0) {
        // A small triangle at the right, with the key's order when several columns sort.
        const int size = kSortMark;
        // The mark is 7 by 5 pixels, vertically centred and ending at the text area's right edge.
        const QRect mark(textRect.right() - size, rect.center().y() - size / 2, size, size - 2);
        QPolygon tri;
        if (ascending)
            tri << QPoint(mark.left(), mark.bottom()) << QPoint(mark.right(), mark.bottom())
                << QPoint(mark.center().x(), mark.top());
        else
            tri << QPoint(mark.left(), mark.top()) << QPoint(mark.right(), mark.top())
                << QPoint(mark.center().x(), mark.bottom());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::WindowText));
        painter->drawPolygon(tri);
        if (m_sort.size() > 1) {
            QFont small = font();
            small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
            painter->setFont(small);
            painter->setPen(palette().color(QPalette::WindowText));
            // The key's number sits in a 10-pixel box left of the mark, so the text then ends 11
            // pixels before the mark.
            painter->drawText(QRect(mark.left() - 10, rect.top(), 10, rect.height()), Qt::AlignCenter,
                              QString::number(sortPos + 1));
        }
        painter->restore();
        textRect.setRight(mark.left() - (m_sort.size() > 1 ? 11 : kTitleMargin));
    }
    painter->save();
    painter->setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter->drawText(textRect, Qt::AlignCenter,
                      fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    const QString title = titleOf(logical);
    const int lh = lineHeight(), levels = titleLevels();
    const bool grouped = levels == 2 && title.contains(u'|');
    // A grouped title takes the second line. In a two-level header an ungrouped title fills both
    // lines, and the group line above a grouped one is left for paintGroups. With a line height of
    // 24, a grouped leaf spans 24 to 48, an ungrouped one 0 to 48, and the filter band starts at
    // 48.
    const QRect leaf(rect.left(), grouped ? lh : 0, rect.width(), grouped ? lh : levels * lh);
    paintTitle(painter, leaf, leafPart(title), logical, true);
    if (m_filterRow) {
        // The filter cell under the titles: the editor sits inside these lines.
        const QRect band(rect.left(), levels * lh, rect.width(), lh);
        painter->fillRect(band, palette().color(QPalette::Base));
        painter->save();
        painter->setPen(palette().color(QPalette::Mid));
        // The band gets its right, bottom and top lines; the left line is the right line of the
        // neighbouring section.
        painter->drawLine(band.topRight(), band.bottomRight());
        painter->drawLine(band.bottomLeft(), band.bottomRight());
        painter->drawLine(band.topLeft(), band.topRight());
        painter->restore();
    }
}

void GridHeader::paintGroups(QPainter* painter) const {
    if (titleLevels() < 2) return;
    const int lh = lineHeight();
    int first = -1;
    QString group;
    QRect span;
    const auto flush = [&] {
        if (first >= 0 && !group.isEmpty()) paintTitle(painter, span, group, first, false);
        first = -1;
        group.clear();
    };
    // The walk goes in visual order. Neighbouring visible sections with the same non-empty group
    // merge into one span, and hidden sections are skipped, so they do not break a span. Each span
    // is painted once, styled as the section of its first column.
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical)) continue;
        const QString g = groupPart(titleOf(logical));
        const QRect r(sectionViewportPosition(logical), 0, sectionSize(logical), lh);
        if (!g.isEmpty() && g == group) {
            span = span.united(r);
            continue;
        }
        flush();
        if (!g.isEmpty()) {
            first = logical;
            group = g;
            span = r;
        }
    }
    flush();
}

void GridHeader::paintEvent(QPaintEvent* event) {
    // Group titles are painted after the base paint, onto the viewport, so they lie over the
    // sections' top lines.
    QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    paintGroups(&painter);
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
    // The press location is remembered so that a release or drag begun in the filter band is kept
    // from the base class too. Moves without buttons still pass through.
    m_pressedInTitles = !inFilterBand(event->position().toPoint());
    if (!m_pressedInTitles) return;
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressedInTitles) return;
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    if (inFilterBand(event->position().toPoint())) return;
    QHeaderView::mouseDoubleClickEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton && !m_pressedInTitles) return;
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::contextMenuEvent(QContextMenuEvent* event) {
    const int logical = logicalIndexAt(event->pos());
    // Context menus open only over titles, never over the filter band.
    if (logical < 0 || inFilterBand(event->pos())) return;
    emit titleContextMenu(logical, event->globalPos());
}

// ---- GridRowHeader

GridRowHeader::GridRowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    // Rows keep a fixed height.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true);
    setHighlightSections(false);
}

void GridRowHeader::setTicksVisible(bool on) {
    if (m_ticks == on) return;
    m_ticks = on;
    updateGeometry();
    emit geometriesChanged();
    viewport()->update();
}

void GridRowHeader::setCurrentRow(int row) {
    if (row == m_current) return;
    const int old = m_current;
    m_current = row;
    // Only the old and the new row are repainted.
    if (old >= 0) updateSection(old);
    if (row >= 0) updateSection(row);
}

QSize GridRowHeader::sizeHint() const {
    // The count comes from the model when one is set, otherwise from the sections. The width fits
    // at least two digits: 1500 rows measure "9999", plus 18 pixels of padding, plus the tick box
    // and its gap when shown.
    const int rows = m_model ? m_model->rowCount() : count();
    const int digits = std::max(2, int(QString::number(std::max(rows, 1)).size()));
    const int width =
        12 + fontMetrics().horizontalAdvance(QString(digits, u'9')) + 6 + (m_ticks ? kTickBox + 6 : 0);
    return QSize(width, QHeaderView::sizeHint().height());
}

QRect GridRowHeader::tickRect(const QRect& section) const {
    // The box sits 3 pixels from the left, centred vertically.
    return QRect(section.left() + 3, section.center().y() - kTickBox / 2, kTickBox, kTickBox);
}

void GridRowHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    painter->save();
    int left = rect.left() + 2;
    if (m_ticks) {
        QStyleOptionButton box;
        box.rect = tickRect(rect);
        box.state = QStyle::State_Enabled |
                    (m_model && m_model->isTicked(logical) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        // The row marker and the number start after the box. The number is right-aligned and
        // counts from 1.
        left = box.rect.right() + 4;
    }
    if (logical == m_current) {
        // The current-row marker: a small triangle pointing at the row.
        const int y = rect.center().y();
        QPolygon tri;
        tri << QPoint(left, y - 4) << QPoint(left, y + 4) << QPoint(left + 4, y);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::WindowText));
        painter->drawPolygon(tri);
    }
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(rect.adjusted(left - rect.left() + 6, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(logical + 1));
    painter->restore();
}

void GridRowHeader::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = logicalIndexAt(pos);
    if (m_ticks && row >= 0 && event->button() == Qt::LeftButton) {
        // The pressed row's section is rebuilt in viewport coordinates, and the box's hit area
        // grows by 2 pixels on each side. A hit is not passed to the base class, so ticking does
        // not select the row.
        const QRect section(0, sectionViewportPosition(row), viewport()->width(), sectionSize(row));
        if (tickRect(section).adjusted(-2, -2, 2, 2).contains(pos)) {
            emit tickClicked(row);
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

} // namespace vorlan::widgets

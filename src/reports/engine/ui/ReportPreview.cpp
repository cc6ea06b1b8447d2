/*
 * A preview dialog for a prepared document. It has a page list with lazily drawn thumbnails, a
 * scroll area holding a PreviewPageView that shows one rendered page, and a toolbar for print, PDF
 * export, navigation, zoom and search. Every change of page, zoom or match goes through
 * updatePageControls, which syncs the spin box and list with their signals blocked, re-renders the
 * page and draws the thumbnails now in view. m_fit records whether the zoom is fitted to width or
 * page, and resize events of the scroll viewport refit it. Page sizes come in millimetres and are
 * scaled by 96 dpi times the zoom.
 */
#include "reports/engine/ui/ReportPreview.h"

#include "reports/engine/PageRenderer.h"
#include "reports/engine/ReportOutput.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vorlan::reports {
namespace {

// Screen pixels per inch taken for zoom 1.0, whatever the real screen's density.
constexpr double kScreenDpi = 96.0;
constexpr double kThumbnailHeight = 120.0; // px
constexpr int kPageMargin = 12;            // px around the page in the view
constexpr QSize kPreferredSize(1000, 800); // px, when the screen has room
constexpr QSize kFrameRoom(40, 80);        // px left on the screen for the window frame and title

struct ZoomChoice {
    const char* caption;
    double zoom; // 0: fit width, -1: whole page
};
constexpr ZoomChoice kZoomChoices[] = {
    {"50%", 0.5},
    {"75%", 0.75},
    {"100%", 1.0},
    {"150%", 1.5},
    {"200%", 2.0},
    {"По ширине", 0.0},
    {"Страница целиком", -1.0},
};
// Indices into kZoomChoices of the two fitted entries; they must match the table's order.
constexpr int kFitWidth = 5;
constexpr int kWholePage = 6;

} // namespace

// Renders the page once per call at 96 dpi × zoom × device pixel ratio. On a 2× screen at 100%, a
// 210 mm wide page is about 1588 image pixels, or 794 logical pixels. The fixed widget size is
// that logical size plus the margin on each side, and it is what the scroll area scrolls.
void PreviewPageView::showPage(const PreparedPage* page, double zoom, const QRectF& mark) {
    m_page = page;
    m_zoom = zoom;
    m_mark = mark;
    m_image = QImage();
    if (m_page) {
        const qreal ratio = devicePixelRatioF();
        m_image = renderPage(*m_page, kScreenDpi * m_zoom * ratio);
        m_image.setDevicePixelRatio(ratio);
        m_size = (QSizeF(m_image.size()) / ratio).toSize() + QSize(2 * kPageMargin, 2 * kPageMargin);
    } else {
        // With no page the view collapses to nothing.
        m_size = QSize(0, 0);
    }
    setFixedSize(m_size);
    update();
}

void PreviewPageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (m_image.isNull()) return;
    const QSizeF pageSize = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    // A translucent rectangle offset 3 px under the page serves as its shadow.
    painter.fillRect(QRectF(QPointF(kPageMargin + 3, kPageMargin + 3), pageSize), QColor(0, 0, 0, 60));
    painter.drawImage(QPointF(kPageMargin, kPageMargin), m_image);
    if (m_mark.isValid()) {
        // Millimetres to logical pixels at the current zoom; the mark is widened 2 px on each side
        // and 1 px above and below.
        const double scale = kScreenDpi * m_zoom / 25.4;
        const QRectF marked(kPageMargin + m_mark.left() * scale, kPageMargin + m_mark.top() * scale,
                            m_mark.width() * scale, m_mark.height() * scale);
        painter.fillRect(marked.adjusted(-2, -1, 2, 1), QColor(255, 200, 0, 90));
        painter.setPen(QPen(QColor(230, 140, 0), 1.5));
        painter.drawRect(marked.adjusted(-2, -1, 2, 1));
    }
}

// A null document is replaced by an empty one, so every member can dereference m_document.
ReportPreview::ReportPreview(std::shared_ptr<const PreparedDocument> document, QWidget* parent)
    : QDialog(parent), m_document(document ? std::move(document) : std::make_shared<PreparedDocument>()) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_document->name().isEmpty()
                       ? QStringLiteral("Предварительный просмотр")
                       : QStringLiteral("Предварительный просмотр: %1").arg(m_document->name()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    placeOnScreen();

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    buildToolBar(bar);

    m_pageList = new QListWidget(this);
    m_pageList->setObjectName(QStringLiteral("pageList"));
    m_pageList->setIconSize(QSize(90, 128));
    m_pageList->setUniformItemSizes(true);
    m_pageList->setMaximumWidth(190);
    m_view = new PreviewPageView;
    m_view->setObjectName(QStringLiteral("pageView"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Mid);
    // Lets eventFilter refit the zoom when the visible page area changes size.
    m_scroll->viewport()->installEventFilter(this);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_pageList);
    splitter->addWidget(m_scroll);
    splitter->setStretchFactor(1, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusText"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);

    fillPageList();
    // A row of -1, given when no row is current, is ignored.
    connect(m_pageList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) setCurrentPage(row);
    });
    // Scrolling the list can reveal rows whose thumbnails are not drawn yet.
    connect(m_pageList->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { renderVisibleThumbnails(); });
    // Opens with the whole page in sight; the zoom follows the window's size.
    m_zoomBox->setCurrentIndex(kWholePage);
    m_fit = Fit::Page;
    // fitPage returns early on an empty document, so the controls are updated directly instead.
    if (m_document->isEmpty())
        updatePageControls();
    else
        fitPage();
}

// Up to 1000 x 800 px, inside the screen's free area with room for the frame, centred on it.
void ReportPreview::placeOnScreen() {
    // Uses the parent's screen when there is a parent; with no screen at all it only applies the
    // preferred size.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(kPreferredSize);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QSize room(available.width() - kFrameRoom.width(), available.height() - kFrameRoom.height());
    // Capped by the free area less the frame room and floored at 320 × 240: a 1366 × 728 free area
    // leaves 1326 × 648 of room, giving 1000 × 648.
    resize(kPreferredSize.boundedTo(room).expandedTo(QSize(320, 240)));
    move(available.center() - QPoint(width() / 2, height() / 2));
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::buildToolBar(QToolBar* bar) {
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* printAction =
        bar->addAction(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("Печать"));
    printAction->setObjectName(QStringLiteral("actionPrint"));
    printAction->setShortcut(QKeySequence::Print);
    connect(printAction, &QAction::triggered, this, &ReportPreview::print);
    QAction* exportAction = bar->addAction(QStringLiteral("Экспорт в PDF"));
    exportAction->setObjectName(QStringLiteral("actionExportPdf"));
    connect(exportAction, &QAction::triggered, this, &ReportPreview::exportToPdf);
    bar->addSeparator();

    // Each action maps the current page to a target page. setCurrentPage clamps the target, so
    // Previous on the first page and Next on the last leave the page as it is.
    auto addNavigation = [&](QStyle::StandardPixmap icon, const QString& text, const char* name,
                             auto target) {
        QAction* action = bar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QLatin1String(name));
        if (QWidget* button = bar->widgetForAction(action))
            qobject_cast<QToolButton*>(button)->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(action, &QAction::triggered, this, [this, target] { setCurrentPage(target(m_page)); });
    };
    // Taken once; for an empty document it is -1, and setCurrentPage returns early anyway.
    const int last = m_document->pageCount() - 1;
    addNavigation(QStyle::SP_MediaSkipBackward, QStringLiteral("Первая страница"), "actionFirstPage",
                  [](int) { return 0; });
    addNavigation(QStyle::SP_MediaSeekBackward, QStringLiteral("Предыдущая страница"), "actionPreviousPage",
                  [](int p) { return p - 1; });
    m_pageNumber = new QSpinBox(bar);
    m_pageNumber->setObjectName(QStringLiteral("pageNumber"));
    // The floor of 1 keeps the range valid for an empty document.
    m_pageNumber->setRange(1, std::max(1, m_document->pageCount()));
    bar->addWidget(m_pageNumber);
    m_pageTotal = new QLabel(QStringLiteral(" из %1 ").arg(m_document->pageCount()), bar);
    m_pageTotal->setObjectName(QStringLiteral("pageTotal"));
    bar->addWidget(m_pageTotal);
    // Spin box values are 1-based, pages 0-based.
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int value) { setCurrentPage(value - 1); });
    addNavigation(QStyle::SP_MediaSeekForward, QStringLiteral("Следующая страница"), "actionNextPage",
                  [](int p) { return p + 1; });
    addNavigation(QStyle::SP_MediaSkipForward, QStringLiteral("Последняя страница"), "actionLastPage",
                  [last](int) { return last; });
    bar->addSeparator();

    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    for (const ZoomChoice& choice : kZoomChoices)
        m_zoomBox->addItem(QString::fromUtf8(choice.caption));
    // activated fires only on a user's choice, so setCurrentIndex calls in setZoom and the fit
    // methods do not loop back here.
    connect(m_zoomBox, &QComboBox::activated, this, &ReportPreview::applyZoomChoice);
    bar->addWidget(m_zoomBox);
    bar->addSeparator();

    m_searchText = new QLineEdit(bar);
    m_searchText->setObjectName(QStringLiteral("searchText"));
    m_searchText->setPlaceholderText(QStringLiteral("Найти текст"));
    m_searchText->setClearButtonEnabled(true);
    m_searchText->setMaximumWidth(220);
    bar->addWidget(m_searchText);
    QAction* findAction = bar->addAction(QStringLiteral("Найти далее"));
    findAction->setObjectName(QStringLiteral("actionFind"));
    findAction->setShortcut(QKeySequence::FindNext);
    // The action and Enter in the search box both continue from the last match.
    auto find = [this] { findNext(m_searchText->text()); };
    connect(findAction, &QAction::triggered, this, find);
    connect(m_searchText, &QLineEdit::returnPressed, this, find);
    bar->addSeparator();
    QAction* closeAction = bar->addAction(QStringLiteral("Закрыть"));
    closeAction->setObjectName(QStringLiteral("actionClose"));
    connect(closeAction, &QAction::triggered, this, &QDialog::reject);
}

void ReportPreview::fillPageList() {
    for (int i = 0; i < m_document->pageCount(); ++i)
        m_pageList->addItem(QStringLiteral("Страница %1").arg(i + 1));
}

// Thumbnails are drawn for the rows in sight only, so long documents open at once.
void ReportPreview::renderVisibleThumbnails() {
    // Rows that already have an icon are skipped, so each thumbnail is drawn once. The dpi makes
    // the page 120 px tall: 297 mm gives 120 / 11.69 ≈ 10.26 dpi.
    const QRect visible = m_pageList->viewport()->rect();
    for (int row = 0; row < m_pageList->count(); ++row) {
        QListWidgetItem* item = m_pageList->item(row);
        if (!item->icon().isNull() || !m_pageList->visualItemRect(item).intersects(visible)) continue;
        const PreparedPage& page = m_document->page(row);
        const double dpi = kThumbnailHeight / (page.size.height() / 25.4);
        QImage thumbnail = renderPage(page, dpi);
        QPainter painter(&thumbnail);
        painter.setPen(QColor(150, 150, 150));
        // Grey border; the -1 adjustment keeps the right and bottom edges inside the image.
        painter.drawRect(thumbnail.rect().adjusted(0, 0, -1, -1));
        painter.end();
        item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
    }
}

void ReportPreview::updatePageControls() {
    // Blocked so that setting the spin box and the list does not call setCurrentPage again.
    const QSignalBlocker blockNumber(m_pageNumber);
    const QSignalBlocker blockList(m_pageList);
    m_pageNumber->setValue(m_page + 1);
    m_pageList->setCurrentRow(m_page);
    // The search match is marked only on its own page.
    const QRectF mark = m_lastMatch.page == m_page ? m_lastMatch.rect : QRectF();
    m_view->showPage(m_document->isEmpty() ? nullptr : &m_document->page(m_page), m_zoom, mark);
    renderVisibleThumbnails();
}

void ReportPreview::setCurrentPage(int page) {
    if (m_document->isEmpty()) return;
    // Any request is clamped into 0..pageCount-1.
    m_page = std::clamp(page, 0, m_document->pageCount() - 1);
    updatePageControls();
}

void ReportPreview::setZoom(double zoom) {
    // A manual zoom clears fitting. The combo then shows the preset with the same zoom, or no
    // entry (-1); the clamped zoom never matches the fitted entries 0 and -1.
    m_fit = Fit::None;
    applyZoom(zoom);
    int preset = -1;
    for (int i = 0; i < m_zoomBox->count(); ++i)
        if (std::abs(kZoomChoices[i].zoom - m_zoom) < 1e-3) preset = i;
    m_zoomBox->setCurrentIndex(preset);
}

void ReportPreview::applyZoom(double zoom) {
    // Limits every zoom, fitted ones included, to 10%..800%.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updatePageControls();
}

void ReportPreview::applyZoomChoice(int index) {
    const double zoom = kZoomChoices[index].zoom;
    // A choice zoom of 0 means fit width and a negative one means whole page, as in kZoomChoices.
    if (zoom == 0.0)
        fitWidth();
    else if (zoom < 0.0)
        fitPage();
    else
        setZoom(zoom);
}

void ReportPreview::fitWidth() {
    m_fit = Fit::Width;
    m_zoomBox->setCurrentIndex(kFitWidth);
    if (m_document->isEmpty()) return;
    const double pageWidth = m_document->page(m_page).size.width() / 25.4 * kScreenDpi;
    // The vertical scroll bar's width is reserved whether or not it shows. With an 850 px viewport
    // and a 16 px bar, a 210 mm page (793.7 px at 1.0) gets (850 - 24 - 16) / 793.7 ≈ 1.02.
    const int available =
        m_scroll->viewport()->width() - 2 * kPageMargin - m_scroll->verticalScrollBar()->sizeHint().width();
    applyZoom(available / pageWidth);
}

void ReportPreview::fitPage() {
    m_fit = Fit::Page;
    m_zoomBox->setCurrentIndex(kWholePage);
    if (m_document->isEmpty()) return;
    const QSizeF page = m_document->page(m_page).size / 25.4 * kScreenDpi;
    const QSize available = m_scroll->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
    // Takes the smaller of the width and height ratios, so the whole page fits with no bar
    // reserved.
    applyZoom(std::min(available.width() / page.width(), available.height() / page.height()));
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A taller window can bring more thumbnail rows into view.
    renderVisibleThumbnails();
}

// A fitted zoom follows the page area's size (it is final only once the window's layout has run).
bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the scroll viewport count; with Fit::None the manual zoom stays as it is.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        if (m_fit == Fit::Width)
            fitWidth();
        else if (m_fit == Fit::Page)
            fitPage();
    }
    return QDialog::eventFilter(watched, event);
}

bool ReportPreview::findNext(const QString& text) {
    if (text.isEmpty()) return false;
    // A new text, or no previous match, restarts from the current page with item -1.
    if (text != m_lastSearch || m_lastMatch.page < 0) {
        m_lastSearch = text;
        m_lastMatch = TextMatch{m_page, -1, {}};
    }
    std::optional<TextMatch> match = m_document->find(text, m_lastMatch.page, m_lastMatch.item);
    // With nothing after the last match, the search runs again from the first page, so it wraps
    // around.
    if (!match) match = m_document->find(text, 0, -1);
    if (!match) {
        // When nothing matches anywhere, the mark is cleared and the page is redrawn without it.
        m_lastMatch = TextMatch{};
        m_status->setText(QStringLiteral("Текст «%1» не найден").arg(text));
        updatePageControls();
        return false;
    }
    m_lastMatch = *match;
    m_status->setText(QStringLiteral("Найдено на странице %1").arg(match->page + 1));
    setCurrentPage(match->page);
    const double scale = kScreenDpi * m_zoom / 25.4;
    // Uses the view's mm-to-pixel scale to bring the match centre into sight, with 50 px of margin
    // across and 80 px down.
    m_scroll->ensureVisible(int(kPageMargin + match->rect.center().x() * scale),
                            int(kPageMargin + match->rect.center().y() * scale), 50, 80);
    return true;
}

void ReportPreview::print() {
    if (m_document->isEmpty()) return;
    // The dialog offers every page by default.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_document->name());
    printer.setFromTo(1, m_document->pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, m_document->pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    QString error;
    if (!printDocument(*m_document, printer, &error))
        QMessageBox::warning(this, QStringLiteral("Печать"), error);
}

void ReportPreview::exportToPdf() {
    const QString suggested =
        (m_document->name().isEmpty() ? QStringLiteral("document") : m_document->name()) +
        QStringLiteral(".pdf");
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в PDF"), suggested,
                                                          QStringLiteral("Документ PDF (*.pdf)"));
    // An empty name means the save dialog was cancelled.
    if (fileName.isEmpty()) return;
    QString error;
    if (!exportPdf(*m_document, fileName, {}, &error))
        QMessageBox::warning(this, QStringLiteral("Экспорт в PDF"), error);
    else
        m_status->setText(QStringLiteral("Сохранено: %1").arg(fileName));
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return;
    case Qt::Key_Home:
        // Ctrl+Home and Ctrl+End jump to the ends; plain Home and End fall through to QDialog.
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(m_document->pageCount() - 1);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // Enter belongs to the search box, not to the dialog's default button
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vorlan::reports

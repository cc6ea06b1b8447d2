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
constexpr int kFitWidth = 5;
constexpr int kWholePage = 6;

} // namespace

void PreviewPageView::showPage(const PreparedPage* page, double zoom, const QRectF& mark) {
    page_ = page;
    zoom_ = zoom;
    mark_ = mark;
    image_ = QImage();
    if (page_) {
        const qreal ratio = devicePixelRatioF();
        image_ = renderPage(*page_, kScreenDpi * zoom_ * ratio);
        image_.setDevicePixelRatio(ratio);
        size_ = (QSizeF(image_.size()) / ratio).toSize() + QSize(2 * kPageMargin, 2 * kPageMargin);
    } else {
        size_ = QSize(0, 0);
    }
    setFixedSize(size_);
    update();
}

void PreviewPageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (image_.isNull()) return;
    const QSizeF pageSize = QSizeF(image_.size()) / image_.devicePixelRatio();
    painter.fillRect(QRectF(QPointF(kPageMargin + 3, kPageMargin + 3), pageSize), QColor(0, 0, 0, 60));
    painter.drawImage(QPointF(kPageMargin, kPageMargin), image_);
    if (mark_.isValid()) {
        const double scale = kScreenDpi * zoom_ / 25.4;
        const QRectF marked(kPageMargin + mark_.left() * scale, kPageMargin + mark_.top() * scale,
                            mark_.width() * scale, mark_.height() * scale);
        painter.fillRect(marked.adjusted(-2, -1, 2, 1), QColor(255, 200, 0, 90));
        painter.setPen(QPen(QColor(230, 140, 0), 1.5));
        painter.drawRect(marked.adjusted(-2, -1, 2, 1));
    }
}

ReportPreview::ReportPreview(std::shared_ptr<const PreparedDocument> document, QWidget* parent)
    : QDialog(parent), document_(document ? std::move(document) : std::make_shared<PreparedDocument>()) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(document_->name().isEmpty()
                       ? QStringLiteral("Предварительный просмотр")
                       : QStringLiteral("Предварительный просмотр: %1").arg(document_->name()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    placeOnScreen();

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    buildToolBar(bar);

    pageList_ = new QListWidget(this);
    pageList_->setObjectName(QStringLiteral("pageList"));
    pageList_->setIconSize(QSize(90, 128));
    pageList_->setUniformItemSizes(true);
    pageList_->setMaximumWidth(190);
    view_ = new PreviewPageView;
    view_->setObjectName(QStringLiteral("pageView"));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageScroll"));
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Mid);
    scroll_->viewport()->installEventFilter(this);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(pageList_);
    splitter->addWidget(scroll_);
    splitter->setStretchFactor(1, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusText"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(status_);

    fillPageList();
    connect(pageList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) setCurrentPage(row);
    });
    connect(pageList_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { renderVisibleThumbnails(); });
    // Opens with the whole page in sight; the zoom follows the window's size.
    zoomBox_->setCurrentIndex(kWholePage);
    fit_ = Fit::Page;
    if (document_->isEmpty())
        updatePageControls();
    else
        fitPage();
}

// Up to 1000 x 800 px, inside the screen's free area with room for the frame, centred on it.
void ReportPreview::placeOnScreen() {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(kPreferredSize);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QSize room(available.width() - kFrameRoom.width(), available.height() - kFrameRoom.height());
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

    auto addNavigation = [&](QStyle::StandardPixmap icon, const QString& text, const char* name,
                             auto target) {
        QAction* action = bar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QLatin1String(name));
        if (QWidget* button = bar->widgetForAction(action))
            qobject_cast<QToolButton*>(button)->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(action, &QAction::triggered, this, [this, target] { setCurrentPage(target(page_)); });
    };
    const int last = document_->pageCount() - 1;
    addNavigation(QStyle::SP_MediaSkipBackward, QStringLiteral("Первая страница"), "actionFirstPage",
                  [](int) { return 0; });
    addNavigation(QStyle::SP_MediaSeekBackward, QStringLiteral("Предыдущая страница"), "actionPreviousPage",
                  [](int p) { return p - 1; });
    pageNumber_ = new QSpinBox(bar);
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    pageNumber_->setRange(1, std::max(1, document_->pageCount()));
    bar->addWidget(pageNumber_);
    pageTotal_ = new QLabel(QStringLiteral(" из %1 ").arg(document_->pageCount()), bar);
    pageTotal_->setObjectName(QStringLiteral("pageTotal"));
    bar->addWidget(pageTotal_);
    connect(pageNumber_, &QSpinBox::valueChanged, this, [this](int value) { setCurrentPage(value - 1); });
    addNavigation(QStyle::SP_MediaSeekForward, QStringLiteral("Следующая страница"), "actionNextPage",
                  [](int p) { return p + 1; });
    addNavigation(QStyle::SP_MediaSkipForward, QStringLiteral("Последняя страница"), "actionLastPage",
                  [last](int) { return last; });
    bar->addSeparator();

    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    for (const ZoomChoice& choice : kZoomChoices)
        zoomBox_->addItem(QString::fromUtf8(choice.caption));
    connect(zoomBox_, &QComboBox::activated, this, &ReportPreview::applyZoomChoice);
    bar->addWidget(zoomBox_);
    bar->addSeparator();

    searchText_ = new QLineEdit(bar);
    searchText_->setObjectName(QStringLiteral("searchText"));
    searchText_->setPlaceholderText(QStringLiteral("Найти текст"));
    searchText_->setClearButtonEnabled(true);
    searchText_->setMaximumWidth(220);
    bar->addWidget(searchText_);
    QAction* findAction = bar->addAction(QStringLiteral("Найти далее"));
    findAction->setObjectName(QStringLiteral("actionFind"));
    findAction->setShortcut(QKeySequence::FindNext);
    auto find = [this] { findNext(searchText_->text()); };
    connect(findAction, &QAction::triggered, this, find);
    connect(searchText_, &QLineEdit::returnPressed, this, find);
    bar->addSeparator();
    QAction* closeAction = bar->addAction(QStringLiteral("Закрыть"));
    closeAction->setObjectName(QStringLiteral("actionClose"));
    connect(closeAction, &QAction::triggered, this, &QDialog::reject);
}

void ReportPreview::fillPageList() {
    for (int i = 0; i < document_->pageCount(); ++i)
        pageList_->addItem(QStringLiteral("Страница %1").arg(i + 1));
}

// Thumbnails are drawn for the rows in sight only, so long documents open at once.
void ReportPreview::renderVisibleThumbnails() {
    const QRect visible = pageList_->viewport()->rect();
    for (int row = 0; row < pageList_->count(); ++row) {
        QListWidgetItem* item = pageList_->item(row);
        if (!item->icon().isNull() || !pageList_->visualItemRect(item).intersects(visible)) continue;
        const PreparedPage& page = document_->page(row);
        const double dpi = kThumbnailHeight / (page.size.height() / 25.4);
        QImage thumbnail = renderPage(page, dpi);
        QPainter painter(&thumbnail);
        painter.setPen(QColor(150, 150, 150));
        painter.drawRect(thumbnail.rect().adjusted(0, 0, -1, -1));
        painter.end();
        item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
    }
}

void ReportPreview::updatePageControls() {
    const QSignalBlocker blockNumber(pageNumber_);
    const QSignalBlocker blockList(pageList_);
    pageNumber_->setValue(page_ + 1);
    pageList_->setCurrentRow(page_);
    const QRectF mark = lastMatch_.page == page_ ? lastMatch_.rect : QRectF();
    view_->showPage(document_->isEmpty() ? nullptr : &document_->page(page_), zoom_, mark);
    renderVisibleThumbnails();
}

void ReportPreview::setCurrentPage(int page) {
    if (document_->isEmpty()) return;
    page_ = std::clamp(page, 0, document_->pageCount() - 1);
    updatePageControls();
}

void ReportPreview::setZoom(double zoom) {
    fit_ = Fit::None;
    applyZoom(zoom);
    int preset = -1;
    for (int i = 0; i < zoomBox_->count(); ++i)
        if (std::abs(kZoomChoices[i].zoom - zoom_) < 1e-3) preset = i;
    zoomBox_->setCurrentIndex(preset);
}

void ReportPreview::applyZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    updatePageControls();
}

void ReportPreview::applyZoomChoice(int index) {
    const double zoom = kZoomChoices[index].zoom;
    if (zoom == 0.0)
        fitWidth();
    else if (zoom < 0.0)
        fitPage();
    else
        setZoom(zoom);
}

void ReportPreview::fitWidth() {
    fit_ = Fit::Width;
    zoomBox_->setCurrentIndex(kFitWidth);
    if (document_->isEmpty()) return;
    const double pageWidth = document_->page(page_).size.width() / 25.4 * kScreenDpi;
    const int available =
        scroll_->viewport()->width() - 2 * kPageMargin - scroll_->verticalScrollBar()->sizeHint().width();
    applyZoom(available / pageWidth);
}

void ReportPreview::fitPage() {
    fit_ = Fit::Page;
    zoomBox_->setCurrentIndex(kWholePage);
    if (document_->isEmpty()) return;
    const QSizeF page = document_->page(page_).size / 25.4 * kScreenDpi;
    const QSize available = scroll_->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
    applyZoom(std::min(available.width() / page.width(), available.height() / page.height()));
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    renderVisibleThumbnails();
}

// A fitted zoom follows the page area's size (it is final only once the window's layout has run).
bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        if (fit_ == Fit::Width)
            fitWidth();
        else if (fit_ == Fit::Page)
            fitPage();
    }
    return QDialog::eventFilter(watched, event);
}

bool ReportPreview::findNext(const QString& text) {
    if (text.isEmpty()) return false;
    if (text != lastSearch_ || lastMatch_.page < 0) {
        lastSearch_ = text;
        lastMatch_ = TextMatch{page_, -1, {}};
    }
    std::optional<TextMatch> match = document_->find(text, lastMatch_.page, lastMatch_.item);
    if (!match) match = document_->find(text, 0, -1);
    if (!match) {
        lastMatch_ = TextMatch{};
        status_->setText(QStringLiteral("Текст «%1» не найден").arg(text));
        updatePageControls();
        return false;
    }
    lastMatch_ = *match;
    status_->setText(QStringLiteral("Найдено на странице %1").arg(match->page + 1));
    setCurrentPage(match->page);
    const double scale = kScreenDpi * zoom_ / 25.4;
    scroll_->ensureVisible(int(kPageMargin + match->rect.center().x() * scale),
                           int(kPageMargin + match->rect.center().y() * scale), 50, 80);
    return true;
}

void ReportPreview::print() {
    if (document_->isEmpty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document_->name());
    printer.setFromTo(1, document_->pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, document_->pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    QString error;
    if (!printDocument(*document_, printer, &error))
        QMessageBox::warning(this, QStringLiteral("Печать"), error);
}

void ReportPreview::exportToPdf() {
    const QString suggested = (document_->name().isEmpty() ? QStringLiteral("document") : document_->name()) +
                              QStringLiteral(".pdf");
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в PDF"), suggested,
                                                          QStringLiteral("Документ PDF (*.pdf)"));
    if (fileName.isEmpty()) return;
    QString error;
    if (!exportPdf(*document_, fileName, {}, &error))
        QMessageBox::warning(this, QStringLiteral("Экспорт в PDF"), error);
    else
        status_->setText(QStringLiteral("Сохранено: %1").arg(fileName));
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(page_ + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(page_ - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(document_->pageCount() - 1);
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

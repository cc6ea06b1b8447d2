#pragma once

// Preview window of a prepared document: page list with thumbnails, zoom,
// page navigation, text search, printing through the print dialog and PDF export.
// It opens inside the screen's free area with the whole first page in sight.

#include "reports/engine/PreparedDocument.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QAction;
class QToolBar;

namespace vorlan::reports {

class PreviewPageView;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(std::shared_ptr<const PreparedDocument> document, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const PreparedDocument& document() const { return *m_document; }
    int currentPage() const { return m_page; } // from 0
    double zoom() const { return m_zoom; }     // 1.0 = 100 %

public slots:
    void setCurrentPage(int page);
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();
    // Finds the next occurrence after the last one found, from the current page;
    // wraps to the first page once. Shows the page and marks the text.
    bool findNext(const QString& text);
    void print();
    void exportToPdf();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOnScreen();
    void buildToolBar(QToolBar* bar);
    void fillPageList();
    void renderVisibleThumbnails();
    void updatePageControls();
    void applyZoomChoice(int index);
    void applyZoom(double zoom);

    std::shared_ptr<const PreparedDocument> m_document;
    int m_page = 0;
    double m_zoom = 1.0;
    enum class Fit { None, Width, Page } m_fit = Fit::None;
    TextMatch m_lastMatch;
    QString m_lastSearch;

    QListWidget* m_pageList = nullptr;
    QScrollArea* m_scroll = nullptr;
    PreviewPageView* m_view = nullptr;
    QSpinBox* m_pageNumber = nullptr;
    QLabel* m_pageTotal = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_searchText = nullptr;
    QLabel* m_status = nullptr;
};

// The page at the current zoom, with the found text marked.
class PreviewPageView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPageView(QWidget* parent = nullptr) : QWidget(parent) {}
    void showPage(const PreparedPage* page, double zoom, const QRectF& mark);
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PreparedPage* m_page = nullptr;
    double m_zoom = 1.0;
    QRectF m_mark;
    QImage m_image;
    QSize m_size;
};

} // namespace vorlan::reports

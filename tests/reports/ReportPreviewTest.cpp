// The preview window offscreen: pages, navigation, zoom, search.

#include "ReportTestSupport.h"

#include "reports/engine/ui/ReportPreview.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace vorlan::reports;
using namespace vorlan::reports::test;

namespace {

// Builds a three-page prepared document from an inline template and drives a ReportPreview on the
// offscreen platform, reaching its child widgets and actions by object name. Each template row
// starts a new page, and every page's footer prints its number and the total. The tests check the
// page list and counters, the stops at either end of the document, zoom scaling and the whole-page
// fit, searching with wrap-around, that the window opens inside the screen, and that an empty
// document opens without pages. They rely on the QApplication owned by the global test environment
// in ReportTestSupport.cpp.
std::shared_ptr<const PreparedDocument> threePages() {
    auto report = loadReport(R"(<report name="Проба"><page size="A5" margins="10"/>
      <masterData name="Page" dataset="Report" height="20" startNewPage="true">
        <text name="T" left="0" top="0" width="100" height="6">[Report.TEXT]</text>
      </masterData>
      <pageFooter height="8"><text name="F" left="0" top="0" width="100" height="5">Страница [Page] из [TotalPages]</text></pageFooter>
    </report>)");
    // Three rows with startNewPage on the master band give exactly three pages; only the third row
    // holds the word searched for later.
    report->setDataSource("Report", rows({"TEXT"}, {{"первая"}, {"вторая"}, {"третья с искомым словом"}}));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; a failed prepare still returns whatever document exists, so the calling test fails on
    // its own checks.
    EXPECT_TRUE(report->prepare()) << report->errorString().toStdString();
    return report->preparedDocument();
}

} // namespace

TEST(ReportPreview, NavigatesZoomsAndFinds) {
    ReportPreview preview(threePages());
    // The window must be shown before sizes, thumbnails and geometry are checked, since hidden
    // widgets are not laid out.
    preview.show();
    EXPECT_EQ(preview.windowTitle(), "Предварительный просмотр: Проба");
    auto* pageList = preview.findChild<QListWidget*>("pageList");
    auto* pageNumber = preview.findChild<QSpinBox*>("pageNumber");
    auto* view = preview.findChild<QWidget*>("pageView");
    // Stops the test before any of the three looked-up children is dereferenced as null.
    ASSERT_TRUE(pageList && pageNumber && view);
    EXPECT_EQ(pageList->count(), 3);
    EXPECT_EQ(preview.findChild<QLabel*>("pageTotal")->text(), " из 3 ");
    EXPECT_FALSE(pageList->item(0)->icon().isNull()) << "visible pages get thumbnails";

    // currentPage() is zero-based while the spin box counts from one, so the last of three pages
    // is 2 in one and 3 in the other.
    preview.findChild<QAction*>("actionLastPage")->trigger();
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(pageNumber->value(), 3);
    preview.findChild<QAction*>("actionNextPage")->trigger();
    EXPECT_EQ(preview.currentPage(), 2) << "no page after the last";
    // Spin box value 2 maps to page index 1; setting the list row likewise moves the current page.
    pageNumber->setValue(2);
    EXPECT_EQ(preview.currentPage(), 1);
    pageList->setCurrentRow(0);
    EXPECT_EQ(preview.currentPage(), 0);

    preview.setZoom(1.0);
    const QSize normal = view->size();
    preview.setZoom(2.0);
    // Both widths are reduced by 24 pixels before doubling is checked, and a 2-pixel tolerance
    // absorbs rounding.
    EXPECT_NEAR(view->width() - 24, (normal.width() - 24) * 2, 2) << "the page is drawn twice as wide";
    auto* zoomBox = preview.findChild<QComboBox*>("zoomBox");
    zoomBox->setCurrentIndex(6);
    // QComboBox::setCurrentIndex does not emit activated(), which only user interaction sends, so
    // the signal is emitted by hand; index 6 is the whole-page entry.
    emit zoomBox->activated(6); // whole page
    EXPECT_LE(view->height(), preview.findChild<QWidget*>("pageScroll")->height());

    auto* search = preview.findChild<QLineEdit*>("searchText");
    search->setText("искомым");
    preview.findChild<QAction*>("actionFind")->trigger();
    // The search starts on page 0 and lands on page 2, the only page with the word.
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_FALSE(preview.findNext("нет такого текста"));
    EXPECT_TRUE(preview.findChild<QLabel*>("statusText")->text().contains("не найден"));
    // The footer word is on every page, so the search first matches the current page 2, and the
    // next call wraps round to page 0.
    EXPECT_TRUE(preview.findNext("Страница"));
    EXPECT_EQ(preview.currentPage(), 2) << "searching from the current page";
    EXPECT_TRUE(preview.findNext("Страница"));
    EXPECT_EQ(preview.currentPage(), 0) << "after the last page the search starts over";

    preview.setZoom(1.0);
    // Grabbed at zoom 1, and written to disk only when VORLAN_REPORTS_OUTPUT is set.
    const QImage shot = preview.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (const QString dir = qEnvironmentVariable("VORLAN_REPORTS_OUTPUT"); !dir.isEmpty())
        shot.save(dir + "/preview.png");
}

// The preview opens inside the screen's free area (the offscreen screen is
// 800 x 600, smaller than the 1280 x 800 the program must fit) with the whole
// page in sight, so nothing of it (a QR code in a corner) is cut off.
TEST(ReportPreview, OpensWithTheWholePageInsideTheScreen) {
    ReportPreview preview(threePages());
    preview.show();
    const QRect available = preview.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(preview.frameGeometry()))
        << preview.frameGeometry().width() << "x" << preview.frameGeometry().height() << " on "
        << available.width() << "x" << available.height();
    auto* scroll = preview.findChild<QScrollArea*>("pageScroll");
    auto* view = preview.findChild<QWidget*>("pageView");
    ASSERT_TRUE(scroll && view);
    EXPECT_LE(view->width(), scroll->viewport()->width());
    EXPECT_LE(view->height(), scroll->viewport()->height());
    // Integer arithmetic: with a 400-pixel viewport the page must be taller than 300 pixels.
    EXPECT_GT(view->height(), scroll->viewport()->height() * 3 / 4) << "the page fills the view";
    EXPECT_EQ(preview.findChild<QComboBox*>("zoomBox")->currentText(), "Страница целиком");
}

TEST(ReportPreview, AnEmptyDocumentOpensWithoutPages) {
    // A default-constructed document has no pages; navigating and searching must still work and
    // find nothing.
    ReportPreview preview(std::make_shared<PreparedDocument>());
    preview.show();
    EXPECT_EQ(preview.findChild<QListWidget*>("pageList")->count(), 0);
    preview.findChild<QAction*>("actionNextPage")->trigger();
    EXPECT_FALSE(preview.findNext("что-нибудь"));
}

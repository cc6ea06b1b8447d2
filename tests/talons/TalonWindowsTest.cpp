// The talon windows offscreen against a demo database: the issue window's checks, generation with a
// stop between blocks and its preview; the journal's ranges and the range detail's deletion.
#include "support/DemoSession.h"

#include "db/DataSet.h"
#include "db/DefaultTemplates.h"
#include "frame/WindowContext.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/TemplateStore.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/ui/ReportPreview.h"
#include "talons/ui/ListAktInDetail.h"
#include "talons/ui/PrintNewTalonTKO.h"
#include "talons/ui/TalonsTKOList.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogRunner.h"
#include "widgets/FilterDateEdit.h"
#include "widgets/MessageBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vorlan;
using namespace vorlan::talons;

namespace {

class TalonWindowsTest : public vorlan::testing::DemoSessionTest<TalonWindowsTest> {
public:
    static constexpr char kDemoName[] = "talonwindows";
    static constexpr int kDemoActs = 400;
    static void SetUpTestSuite() {
        DemoSessionTest::SetUpTestSuite();
        db::installDefaultTemplates(*demo->db, db::defaultTemplatesDir());
    }

protected:
    void SetUp() override {
        DemoSessionTest::SetUp();
        m_store = std::make_unique<reports::TemplateStore>(*m_fdb);
        m_store->LoadDocumentCache();
    }
    frame::WindowContext context() { return {*m_fdb, m_store.get()}; }
    int count(const QString& sql) { return m_fdb->readValue({sql, {}}).toInt(); }

    std::unique_ptr<reports::TemplateStore> m_store;
};

TEST_F(TalonWindowsTest, IssueWindowChecksInOrder) {
    TPrintTalonTKOForm form(context());
    struct Case {
        int from, to;
        bool carrier, poligon;
        const char* message;
    };
    const Case cases[] = {
        {0, 5, false, false, "Номер должен быть больше нуля."},
        {5, 3, false, false, "Значение ОТ должно быть меньше значения ДО."},
        {1, 3, false, false, "Выбери Контрагента !"},
        {1, 3, true, false, "Выбери Полигон ! "},
    };
    const int before = count(QStringLiteral("select count(*) from TALONS"));
    for (const Case& c : cases) {
        form.SpinEdit1->setValue(c.from);
        form.SpinEdit2->setValue(c.to);
        if (c.carrier) form.KontragentBox->Select(1, QStringLiteral("Перевозчик"));
        widgets::MessageInterceptor messages;
        form.Button1Click();
        ASSERT_EQ(messages.requests().size(), 1) << c.message;
        EXPECT_EQ(messages.requests()[0].text, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from TALONS")), before);
}

// "Стоп" pressed while the first block is written: that block stays and is printed, the rest is not
// written.
TEST_F(TalonWindowsTest, GenerationStopsBetweenBlocksAndPrintsWhatWasWritten) {
    TPrintTalonTKOForm form(context());
    const QDate beg(2030, 1, 1), end(2030, 1, 31);
    form.presetRange(1, 120, beg, end, 2, QStringLiteral("Полигон"), 3, QStringLiteral("Перевозчик"));
    QStringList captions;
    QTimer::singleShot(0, form.StopButton, [&] {
        captions << form.Button1->text();
        form.StopButton->click();
    });
    QString documentName;
    widgets::DialogInterceptor previews([&](QDialog& d) {
        auto* preview = qobject_cast<reports::ReportPreview*>(&d);
        ASSERT_NE(preview, nullptr);
        documentName = preview->document().name();
        d.reject();
    });
    widgets::MessageInterceptor messages;
    form.Button1Click();
    EXPECT_TRUE(messages.requests().isEmpty());
    EXPECT_EQ(captions, QStringList{QStringLiteral("Генерируем талоны: 50")});
    EXPECT_TRUE(form.lastOutcome().stopped);
    EXPECT_EQ(previews.count(), 1);
    EXPECT_EQ(documentName, QStringLiteral("Талоны с № 1 по 50"));
    EXPECT_EQ(form.Button1->text(), QStringLiteral("Распечатать"));
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_FALSE(form.StopButton->isEnabled());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TALONS where FDATE='2030-01-01'")), 50);
}

TEST_F(TalonWindowsTest, JournalRangesAndDetailDeletion) {
    TTalonsTKOListForm form(context());
    form.DT1->setDate(QDate(2000, 1, 1));
    form.DT2->setDate(QDate(2099, 12, 31));
    form.show();
    form.RefreshList();
    widgets::DataGrid* grid = form.grid();
    ASSERT_GT(grid->rowCount(), 0);
    EXPECT_EQ(grid->columnTitle(6), QStringLiteral("Номера талонов|Итого, шт."));
    EXPECT_FALSE(form.PrintNewButton->isEnabled()); // the rights enable it
    const int talons = count(QStringLiteral("select count(*) from TALONS where TARIF<4"));
    EXPECT_EQ(grid->footerText(6).remove(u' ').toInt(), talons);

    grid->setCurrentRow(0);
    const int minN = grid->value(0, QStringLiteral("MINN")).toInt();
    const int maxN = grid->value(0, QStringLiteral("MAXN")).toInt();
    int shown = -1, afterDelete = -1;
    QString month;
    widgets::DialogInterceptor details([&](QDialog& d) {
        auto* detail = qobject_cast<TListAktInDetailForm*>(&d);
        ASSERT_NE(detail, nullptr);
        month = detail->Label1->text();
        shown = detail->grid()->rowCount();
        detail->grid()->setCurrentRow(0);
        widgets::MessageInterceptor answers({QMessageBox::Yes});
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        QCoreApplication::sendEvent(detail->grid()->view(), &press);
        ASSERT_EQ(answers.requests().size(), 1);
        EXPECT_EQ(answers.requests()[0].text, QStringLiteral("Удалить запись ?"));
        EXPECT_EQ(answers.requests()[0].caption, QStringLiteral("Внимание"));
        afterDelete = detail->grid()->rowCount();
        d.reject();
    });
    form.DBGridEh1DblClick();
    const QDate fdate = grid->value(0, QStringLiteral("FDATE")).toDate();
    EXPECT_EQ(month, QStringLiteral("Месяц %1.%2").arg(fdate.month()).arg(fdate.year()));
    EXPECT_EQ(shown, maxN - minN + 1);
    EXPECT_EQ(afterDelete, shown - 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TALONS where TARIF<4")), talons - 1);
}

} // namespace

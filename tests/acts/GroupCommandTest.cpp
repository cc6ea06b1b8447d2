// The register's group command with its parameter window, offscreen against a demo database.
#include "RegisterFixture.h"

#include "acts/ui/ActReportForms.h"
#include "acts/ui/TGPrintForm.h"
#include "db/DefaultTemplates.h"
#include "reports/TemplateStore.h"
#include "reports/engine/PreparedDocument.h"
#include "reports/engine/ReportOutput.h"
#include "reports/engine/ui/ReportPreview.h"
#include "support/Controls.h"
#include "support/Tools.h"
#include "widgets/BusyNotice.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlan;
using acts::TGPrintForm;
using vorlan::testing::control;

namespace {

class GroupCommandTest : public vorlan::testing::RegisterFixture {
protected:
    // Chooses the known acts ТЕСТ1 and ТЕСТ2 in the window and presses `button`, answering Yes.
    static void chooseKnownActs(QDialog& d, bool renumber, bool copy,
                                const QString& plates = QStringLiteral("'ТЕСТ1','ТЕСТ2'")) {
        auto& dialog = static_cast<TGPrintForm&>(d);
        control<QComboBox>(dialog, "NoPoligon")->setCurrentIndex(0);
        control<QComboBox>(dialog, "NoCarrier")->setCurrentIndex(0);
        control<acts::NameListBox>(dialog, "GOS_NOMER")->setSelection(plates, plates);
        control<QCheckBox>(dialog, "CheckBox1")->setChecked(renumber);
        widgets::MessageInterceptor yes({QMessageBox::Yes});
        (copy ? control<QPushButton>(dialog, "Button1") : control<QPushButton>(dialog, "Button2"))->click();
    }
};

TEST_F(GroupCommandTest, CopyButtonAndRenumberBoxFollowTheUser) {
    for (int ind : {1, 2, 6, 8, 14, 21, 22}) {
        m_fdb->CurrentUser.IND = ind;
        auto form = open();
        bool renumberShown = false, copyShown = false;
        widgets::DialogInterceptor look([&](QDialog& d) {
            auto& dialog = static_cast<TGPrintForm&>(d);
            renumberShown = !control<QCheckBox>(dialog, "CheckBox1")->isHidden();
            copyShown = !control<QPushButton>(dialog, "Button1")->isHidden();
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Укажите параметры отчета"));
            EXPECT_EQ(control<QComboBox>(dialog, "PrintForm")->currentText(), QStringLiteral("Авто"));
            EXPECT_EQ(control<QComboBox>(dialog, "NoPoligon")->currentText(), QStringLiteral("Учтено"));
            EXPECT_EQ(control<QComboBox>(dialog, "GARBAGE_SOURCE")->currentText(), QStringLiteral("= ВСЕ ="));
            EXPECT_EQ(control<QCheckBox>(dialog, "CheckBox4")->checkState(), Qt::PartiallyChecked);
            for (const char* name : {"DT1", "DT2"}) { // the shared date box with the register's period
                auto* box = dialog.findChild<widgets::DateBox*>(QLatin1String(name));
                ASSERT_NE(box, nullptr) << name;
                EXPECT_EQ(box->date(), form->findChild<widgets::DateBox*>(QLatin1String(name))->date());
                EXPECT_EQ(box->maximumDate(), QDate::currentDate().addYears(5));
            }
            d.reject();
        });
        const int before = form->grid()->rowCount();
        form->SpeedButton1Click();
        EXPECT_EQ(look.count(), 1);
        EXPECT_EQ(renumberShown, ind == 6) << ind;
        EXPECT_EQ(copyShown, ind == 1 || ind == 6 || ind == 8 || ind == 14 || ind == 21) << ind;
        // Cancelled: the register stays as it was.
        EXPECT_EQ(form->groupJob(), std::nullopt);
        EXPECT_EQ(form->grid()->rowCount(), before);
    }
}

// While the register shows deleted acts, the group is of those and may only be printed: the dialog
// offers neither the copy nor the renumbering, and the chosen acts are the deleted ones.
TEST_F(GroupCommandTest, DeletedActsAreOnlyPrinted) {
    m_fdb->CurrentUser.IND = 6;
    m_fdb->CurrentUser.RIGHTS = QStringLiteral("scanaktform(chk_showdeleted.6)");
    m_fdb->execEdit("update SCAN_DATA set DEL=1 where GOS_NOMER='ТЕСТ1'");
    auto form = open();
    QTest::mouseClick(control<QCheckBox>(*form, "chk_ShowDeleted"), Qt::LeftButton);
    bool renumberShown = true, copyShown = true;
    widgets::MessageInterceptor messages;
    widgets::DialogInterceptor look([&](QDialog& d) {
        auto& dialog = static_cast<TGPrintForm&>(d);
        renumberShown = !control<QCheckBox>(dialog, "CheckBox1")->isHidden();
        copyShown = !control<QPushButton>(dialog, "Button1")->isHidden();
        chooseKnownActs(d, false, false);
    });
    form->SpeedButton1Click();
    EXPECT_FALSE(renumberShown);
    EXPECT_FALSE(copyShown);
    ASSERT_EQ(form->grid()->rowCount(), 1);
    EXPECT_EQ(form->grid()->value(0, "GOS_NOMER").toString(), QStringLiteral("ТЕСТ1"));
    form->dropGroupJob();
    m_fdb->execEdit("update SCAN_DATA set DEL=0 where GOS_NOMER='ТЕСТ1'");
}

// First click: the count question, the chosen acts listed, the check message. Second click: the
// renumbering question, then each listed act numbered with its talon; the register returns to its
// filters.
TEST_F(GroupCommandTest, TwoClicksRenumberTheChosenActs) {
    m_fdb->CurrentUser.IND = 6;
    m_fdb->execEdit(QStringLiteral("update SCAN_DATA set AKT_NUM=null where GOS_NOMER in (:A,:B)"),
                    {{"A", QStringLiteral("ТЕСТ1")}, {"B", QStringLiteral("ТЕСТ2")}});
    auto form = open();
    const int before = form->grid()->rowCount();
    {
        widgets::DialogInterceptor choose([](QDialog& d) { chooseKnownActs(d, true, false); });
        widgets::MessageInterceptor check;
        form->SpeedButton1Click();
        ASSERT_EQ(check.requests().size(), 1);
        EXPECT_TRUE(check.requests()[0].text.startsWith(QStringLiteral("Проверьте все ли запииси")));
    }
    ASSERT_TRUE(form->groupJob());
    EXPECT_EQ(form->groupJob()->kind, acts::GroupJobKind::Renumber);
    EXPECT_FALSE(form->groupJob()->filter.sql.isEmpty());
    EXPECT_EQ(form->grid()->rowCount(), 2);
    {
        widgets::MessageInterceptor sure({QMessageBox::Yes});
        form->SpeedButton1Click();
        ASSERT_EQ(sure.requests().size(), 1);
        EXPECT_EQ(sure.requests()[0].caption, QStringLiteral("!  Внимание  !"));
        EXPECT_EQ(sure.requests()[0].defaultButton, QMessageBox::No);
    }
    EXPECT_EQ(form->groupJob(), std::nullopt);
    EXPECT_EQ(form->grid()->rowCount(), before);
    EXPECT_EQ(scalarInt("select count(*) from SCAN_DATA where GOS_NOMER in (:A,:B) and AKT_NUM>'' and "
                        "TALON=AKT_NUM",
                        {{"A", QStringLiteral("ТЕСТ1")}, {"B", QStringLiteral("ТЕСТ2")}}),
              2);
}

// A copy run that stops on a vehicle without a card shows the message and restores the register.
TEST_F(GroupCommandTest, StoppedCopyRunRestoresTheRegister) {
    m_fdb->CurrentUser.IND = 1;
    auto form = open();
    const int before = form->grid()->rowCount();
    {
        widgets::DialogInterceptor choose([](QDialog& d) { chooseKnownActs(d, false, true); });
        widgets::MessageInterceptor check;
        form->SpeedButton1Click();
    }
    ASSERT_TRUE(form->groupJob());
    EXPECT_EQ(form->groupJob()->kind, acts::GroupJobKind::CopyDumps);
    EXPECT_EQ(form->grid()->rowCount(), 2);
    widgets::MessageInterceptor error;
    bool busyAtMessage = true;
    error.onRequest = [&](const widgets::MessageRequest&) {
        busyAtMessage = form->grid()->busyNotice().isShown() || !form->grid()->updatesEnabled();
    };
    form->SpeedButton1Click();
    ASSERT_EQ(error.requests().size(), 1);
    EXPECT_FALSE(busyAtMessage) << "the message comes once the run's progress is gone";
    EXPECT_TRUE(error.requests()[0].text.contains(QStringLiteral("не удалось найти карту")));
    EXPECT_EQ(form->groupJob(), std::nullopt);
    EXPECT_TRUE(form->grid()->updatesEnabled());
    EXPECT_FALSE(form->grid()->busyNotice().isShown());
    EXPECT_EQ(form->grid()->rowCount(), before);
}

// A print run makes one document of the weighing acts of all listed acts, in list order: the QR code
// of each act's page reads back to that act.
TEST_F(GroupCommandTest, PrintRunShowsOneDocumentOfAllListedActs) {
    db::installDefaultTemplates(*demo->db, db::defaultTemplatesDir());
    reports::TemplateStore templates(*m_fdb);
    templates.LoadDocumentCache();
    m_templates = &templates;
    m_fdb->CurrentUser.IND = 1;
    auto form = open();
    QTemporaryDir dir;
    QStringList listed; // the plates of the last run's acts as the register listed them
    // The pages of a run over the given plates, from both clicks; the document goes to `pdf`.
    const auto run = [&](const QString& plates, int count, const QString& pdf) {
        {
            widgets::DialogInterceptor choose([&](QDialog& d) { chooseKnownActs(d, false, false, plates); });
            widgets::MessageInterceptor check;
            form->SpeedButton1Click();
        }
        EXPECT_EQ(form->grid()->rowCount(), count);
        listed.clear();
        for (int row = 0; row < form->grid()->rowCount(); ++row)
            listed << form->grid()->value(row, QStringLiteral("GOS_NOMER")).toString();
        QList<int> pages;
        widgets::MessageInterceptor messages;
        widgets::DialogInterceptor preview([&](QDialog& d) {
            if (auto* p = qobject_cast<reports::ReportPreview*>(&d)) {
                pages << p->document().pageCount();
                EXPECT_TRUE(reports::exportPdf(p->document(), dir.filePath(pdf)));
            }
        });
        form->SpeedButton1Click();
        EXPECT_TRUE(messages.requests().isEmpty());
        EXPECT_EQ(form->groupJob(), std::nullopt);
        return pages;
    };
    const QList<int> one = run(QStringLiteral("'ТЕСТ1'"), 1, QStringLiteral("one.pdf"));
    const QList<int> three = run(QStringLiteral("'ТЕСТ1','ТЕСТ2','ТЕСТ3'"), 3, QStringLiteral("three.pdf"));
    m_templates = nullptr;
    ASSERT_EQ(one.size(), 1);
    ASSERT_EQ(three.size(), 1);
    ASSERT_EQ(one[0], 1);
    ASSERT_EQ(three[0], 3);

    if (!vorlan::testing::scanToolsPresent()) GTEST_SKIP() << "zbarimg or pdftoppm missing";
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString code = vorlan::testing::scannedText(vorlan::testing::renderPage(
            dir.filePath(QStringLiteral("three.pdf")), page, dir.filePath(QStringLiteral("page"))));
        // The act code: "3", the act's printing key, "#", its fields.
        EXPECT_TRUE(code.startsWith(QStringLiteral("3XTEST-") + listed[page - 1] + u'#'))
            << code.toStdString();
    }
}

} // namespace

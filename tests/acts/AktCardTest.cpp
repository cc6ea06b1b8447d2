// The act card and the register's act commands: the card's checks and tagged controls, entry, editing,
// insertion from a key with its duplicate rules, copying and the alignment of a column.
#include "RegisterFixture.h"
#include "support/Controls.h"
#include "support/TextColumnsCheck.h"

#include "acts/ActCodes.h"
#include "acts/ActRecord.h"
#include "acts/AktCardLogic.h"
#include "acts/PrintMeasureAkt.h"
#include "acts/ScannerCapture.h"
#include "acts/ui/TAkt_Form.h"
#include "db/DataSet.h"
#include "db/DefaultTemplates.h"
#include "refdata/GosNomer.h"
#include "refdata/ui/FDBPoligonInterface.h"
#include "refdata/ui/GarbageSelectBox.h"
#include "reports/TemplateStore.h"
#include "reports/engine/ui/ReportPreview.h"
#include "talons/DayCount.h"
#include "talons/TalonCodes.h"
#include "talons/TextHelpers.h"
#include "talons/ui/TTalonTKOForm.h"
#include "widgets/BalloonHint.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace vorlan;
using acts::AktCardValues;
using acts::TAkt_Form;
using acts::TScanAktForm;
using vorlan::testing::control;
using widgets::DialogInterceptor;
using widgets::MessageInterceptor;

namespace {

// Card values that pass every check; each case below breaks only what it needs.
AktCardValues validCard() {
    AktCardValues v;
    v.talon = "000012";
    v.aktNum = "45";
    v.gosNomer = "А123ВС63";
    v.fio = "Иванов И.И.";
    v.poligon = 1;
    v.carrier = 2;
    return v;
}

// The checks run in a fixed order: talon, act number, plate, driver, landfill, carrier, then
// masses. Only the first failure's message comes back. The plate rule is a callback, so each case
// decides whether it passes.
TEST(AktCardLogic, ValidationStopsAtTheFirstFailureInOrder) {
    struct Case {
        const char* name;
        std::function<void(AktCardValues&)> change;
        bool gosValid;
        const char* message;
    };
    const Case cases[] = {
        {"valid", [](AktCardValues&) {}, true, ""},
        {"everything missing", [](AktCardValues& v) { v = AktCardValues(); }, false,
         "Необходимо указать номер талона"},
        {"blank talon", [](AktCardValues& v) { v.talon = "  "; }, true, "Необходимо указать номер талона"},
        {"no act number, bad plate", [](AktCardValues& v) { v.aktNum.clear(); }, false,
         "Необходимо указать номер акта"},
        {"empty plate",
         [](AktCardValues& v) {
             // A blank plate fails the plate step even though the callback says valid, so the
             // missing driver is never reached.
             v.gosNomer = " ";
             v.fio.clear();
         },
         true, "Проверьте Гос номер машины"},
        {"plate rule fails", [](AktCardValues& v) { v.poligon.reset(); }, false,
         "Проверьте Гос номер машины"},
        {"no driver",
         [](AktCardValues& v) {
             // The missing driver is reported before the missing carrier.
             v.fio = " ";
             v.carrier.reset();
         },
         true, "Необходимо указать ФИО водителя"},
        {"no landfill",
         [](AktCardValues& v) {
             // The missing landfill is reported before the missing carrier.
             v.poligon.reset();
             v.carrier.reset();
         },
         true, "Необходимо заполнить полигон"},
        {"no carrier", [](AktCardValues& v) { v.carrier.reset(); }, true, "Необходимо заполнить перевозчика"},
        {"gross below tare",
         [](AktCardValues& v) {
             // Gross below tare is refused. The next two cases show that equal masses and two
             // zeros (masses not yet weighed) pass.
             v.brutto = 5000;
             v.tara = 9000;
         },
         true, "Масса брутто не может быть меньше массы тары"},
        {"gross equals tare",
         [](AktCardValues& v) {
             v.brutto = 9000;
             v.tara = 9000;
         },
         true, ""},
        {"masses not known yet",
         [](AktCardValues& v) {
             v.brutto = 0;
             v.tara = 0;
         },
         true, ""},
    };
    for (const Case& c : cases) {
        AktCardValues v = validCard();
        c.change(v);
        int checks = 0;
        // The callback counts its calls, so the test can check how often the plate rule ran.
        const QString message = acts::AktValidationMessage(v, [&] {
            ++checks;
            return c.gosValid;
        });
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.name;
        // The plate rule runs at most once per validation, and not at all when an earlier check
        // has already failed.
        EXPECT_LE(checks, 1) << c.name;
    }
}

// Bit 16 is always cleared. Bit 4 follows noPoligon, bit 8 follows noCarrier, and other bits are
// kept. For example, 16|4 with only noCarrier loses 16 and 4 and gains 8, giving 8.
TEST(AktCardLogic, EditedOptionsClearTheNewDriverMarkAndTakeTheCardsFlags) {
    struct Case {
        int act;
        bool noPoligon, noCarrier;
        int expected;
    };
    const Case cases[] = {
        {0, false, false, 0},
        {16, false, false, 0},
        {16 | 4, false, true, 8},
        {4 | 8, true, true, 12},
        {32 | 512, true, false, 32 | 512 | 4},
        {4, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(acts::EditedOptions(c.act, c.noPoligon, c.noCarrier), c.expected) << c.act;
}

// The copy keeps the act's data: Options 32 marks it as a copy, and INFO names the user and the
// time as dd.MM.yyyy hh:mm. DataKey is the key passed in, and the tariff goes to both the key and
// its talon. A null garbage source becomes 0, and DTScan converts back to the act's FDATETIME.
TEST(AktCardLogic, CopyKeyKeepsTheActAndMarksTheCopy) {
    acts::ActRecord act;
    act.IND = 77;
    act.FDATETIME = QDateTime(QDate(2024, 3, 5), QTime(10, 15));
    act.FIO = "Петров П.П.";
    act.GOS_NOMER = "В001ВВ63";
    act.BRUTTO = 12000;
    act.TARA = 8000;
    act.AKT_NUM = "000045";
    act.TALON = "000012";
    act.KEY_PART2 = "3ABC";
    act.CARRIER = 5;
    act.POLIGON = 3;
    act.TARIF = 4;
    act.P_USERID = 9;
    act.VOLUME = 12.5;
    const auto key = acts::CopyKeyOf(act, "RFID1XYZ", "admin", QDateTime(QDate(2026, 12, 13), QTime(9, 5)));
    EXPECT_EQ(key.Options, 32);
    EXPECT_EQ(key.INFO, QStringLiteral("Скопировано admin 13.12.2026 09:05"));
    EXPECT_EQ(key.DataKey, QStringLiteral("RFID1XYZ"));
    EXPECT_EQ(key.Tarif, 4);
    EXPECT_EQ(key.Talon.TARIF, 4);
    EXPECT_EQ(key.GARBAGE_SOURCE.toInt(), 0); // null becomes 0
    EXPECT_EQ(talons::DayCountToDateTime(key.DTScan), act.FDATETIME);
    EXPECT_EQ(key.KeyPart2, act.KEY_PART2);
    // AlignedField maps a displayed column to the stored field it edits; other names pass through
    // unchanged.
    EXPECT_EQ(acts::AlignedField("CARRIERName"), "CARRIER");
    EXPECT_EQ(acts::AlignedField("USERNAME"), "P_USERID");
    EXPECT_EQ(acts::AlignedField("BRUTTO"), "BRUTTO");
}

// A Russian month name with a capital letter, followed by the year. An invalid date gives an empty
// text.
TEST(TalonCard, MonthInRussianWords) {
    EXPECT_EQ(talons::TalonMonthText(QDate(2024, 3, 1)), QStringLiteral("Март 2024"));
    EXPECT_EQ(talons::TalonMonthText(QDate(2026, 12, 31)), QStringLiteral("Декабрь 2026"));
    EXPECT_EQ(talons::TalonMonthText(QDate()), QString());
}

class AktCardTest : public vorlan::testing::RegisterFixture {
protected:
    // Reads one value in its own read-committed transaction, so each check sees what the form has
    // committed.
    QVariant value(const QString& sql) {
        db::Transaction tx(m_fdb->database(), db::TransactionMode::ReadCommittedRead);
        db::Query q(m_fdb->database(), tx, sql);
        return q.scalar();
    }
    // A register listing every tariff.
    std::unique_ptr<TScanAktForm> openAll() {
        auto form = open();
        control<vorlan::widgets::TCheckedComboBox>(*form, "TARIF")->SetChecked(0, false);
        return form;
    }
    // A register of a user with "super_edit.7" whose current act is ТЕСТ1 under a valid plate and an
    // act number (each test puts ТЕСТ1 back).
    std::unique_ptr<TScanAktForm> openOnEditableAct(const char* plate, const char* aktNum) {
        // The plate and act number are changed so the act passes the card's checks. The test must
        // rename it back to ТЕСТ1 afterwards.
        m_fdb->CurrentUser.RIGHTS = QStringLiteral("all(super_edit.7)");
        auto form = openAll();
        m_fdb->execEdit(
            QStringLiteral("update SCAN_DATA set GOS_NOMER='%1', AKT_NUM='%2' where GOS_NOMER='ТЕСТ1'")
                .arg(QString::fromUtf8(plate), QLatin1String(aktNum)));
        // Refreshes the list so the grid shows the new plate before the row is looked up.
        form->RefreshAktList();
        selectRow(*form, QString::fromUtf8(plate));
        return form;
    }
    // The ASSERT only returns from this helper; the calling test carries on with whatever row was
    // current.
    static void selectRow(TScanAktForm& form, const QString& gos) {
        const int row = rowOf(*form.grid(), gos);
        ASSERT_GE(row, 0) << gos.toStdString();
        form.grid()->setCurrentRow(row);
    }
};

// The weighing flag and the copy button are enabled first, so rights alone decide the result.
// Without super_edit, only the comment, the garbage source and the main button stay enabled. With
// it, every listed control is enabled.
TEST_F(AktCardTest, OnlyTaggedControlsStayEnabledWithoutSuperEdit) {
    for (const char* rights : {"", "all(super_edit.7)"}) {
        m_fdb->CurrentUser.RIGHTS = QString::fromLatin1(rights);
        TAkt_Form card(context());
        card.setWeighingEditable(true);
        control<QPushButton>(card, "CopyButton")->setEnabled(true);
        card.show();
        // Any non-empty rights string in the loop is the super_edit one.
        const bool super = *rights != 0;
        EXPECT_TRUE(control<QPlainTextEdit>(card, "Txt_Info")->isEnabled()) << rights;
        EXPECT_TRUE(control<vorlan::refdata::TGarbageSourceSelectBox>(card, "GARBAGE_SOURCE")->isEnabled())
            << rights;
        EXPECT_TRUE(control<QPushButton>(card, "Button1")->isEnabled()) << rights;
        for (QWidget* w :
             QList<QWidget*>{control<QLineEdit>(card, "TalonEdit"), control<QLineEdit>(card, "FIO"),
                             control<QLineEdit>(card, "GOS_NOMER"), control<widgets::DateBox>(card, "DT"),
                             control<vorlan::refdata::TPoligonSelectBox>(card, "PoligonBox"),
                             control<vorlan::refdata::TCARRIERSSelectBox>(card, "KontragentBox"),
                             control<QSpinBox>(card, "Brutto"), control<QComboBox>(card, "TARIF"),
                             control<QPushButton>(card, "CopyButton")})
            EXPECT_EQ(w->isEnabled(), super) << rights << " " << w->objectName().toStdString();
    }
}

// A value longer than its column is refused at the field: each text field of the card takes no more
// than the column of SCAN_DATA it writes holds (the schema's lengths), or the card's own narrower limit.
TEST_F(AktCardTest, TextFieldsKeepNoMoreThanTheirColumnsHold) {
    // Checks the card's declared column lengths against the database schema first, so the limits
    // in the table below match the real columns.
    vorlan::testing::expectSchemaLengths(*demo->db, acts::actTextColumns());
    m_fdb->CurrentUser.RIGHTS = QStringLiteral("all(super_edit.7)");
    TAkt_Form card(context());
    card.setWeighingEditable(true);
    card.show();
    struct Case {
        const char* field;
        int typed;
        int kept;
    };
    const Case cases[] = {
        {"GOS_NOMER", 30, 20},    // the plate: SCAN_DATA.GOS_NOMER
        {"FIO", 30, 20},          // the driver: the card's own limit within the column's 100
        {"TalonEdit", 30, 6},     // six digits within TALON's 20
        {"AKT_NUM", 30, 6},       // likewise within AKT_NUM's 20
        {"Txt_Info", 1010, 1000}, // the comment: SCAN_DATA.INFO
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QWidget* field = card.findChild<QWidget*>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        // Typing goes through key events, so the field's own length limit applies as it does for
        // an operator.
        QTest::keyClicks(field, QString(c.typed, u'7'));
        const QString kept = qobject_cast<QLineEdit*>(field)
                                 ? qobject_cast<QLineEdit*>(field)->text()
                                 : qobject_cast<QPlainTextEdit*>(field)->toPlainText();
        EXPECT_EQ(kept.size(), c.kept) << "every character typed is a 7, so the first ones are kept";
    }
    // A paste into the comment is cut at the column's length too.
    auto* comment = control<QPlainTextEdit>(card, "Txt_Info");
    comment->clear();
    // A paste of 1100 characters is also cut to the first 1000.
    comment->insertPlainText(QString(1100, u'ж'));
    EXPECT_EQ(comment->toPlainText().size(), 1000);
}

// Normalisation happens when editing finishes. A talon "12" is padded to six digits, and a
// lower-case name with a doubled space becomes a capitalised name with initials. A zero gross mass
// shows as empty on focus-in, and the plate is trimmed and coloured red when wrong, black when
// right.
TEST_F(AktCardTest, FieldsNormaliseAsTheOperatorLeavesThem) {
    m_fdb->CurrentUser.RIGHTS = QStringLiteral("all(super_edit.7)");
    TAkt_Form card(context());
    card.setWeighingEditable(true);
    card.show();
    control<QLineEdit>(card, "TalonEdit")->setText("12");
    emit control<QLineEdit>(card, "TalonEdit")->editingFinished();
    EXPECT_EQ(control<QLineEdit>(card, "TalonEdit")->text(), QStringLiteral("000012"));
    control<QLineEdit>(card, "FIO")->setText("иванов  ии");
    emit control<QLineEdit>(card, "FIO")->editingFinished();
    EXPECT_EQ(control<QLineEdit>(card, "FIO")->text(), QStringLiteral("Иванов И.И."));
    control<QSpinBox>(card, "Brutto")->setValue(0);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(control<QSpinBox>(card, "Brutto"), &in);
    EXPECT_EQ(control<QSpinBox>(card, "Brutto")->text(), QString());
    control<QLineEdit>(card, "GOS_NOMER")->setText(" А12ВС63 ");
    EXPECT_FALSE(card.CheckGosNomer());
    EXPECT_EQ(control<QLineEdit>(card, "GOS_NOMER")->text(), QStringLiteral("А12ВС63"));
    EXPECT_EQ(control<QLineEdit>(card, "GOS_NOMER")->palette().color(QPalette::Text), QColor(Qt::red));
    control<QLineEdit>(card, "GOS_NOMER")->setText("А123ВС63");
    EXPECT_TRUE(card.CheckGosNomer());
    EXPECT_EQ(control<QLineEdit>(card, "GOS_NOMER")->palette().color(QPalette::Text), QColor(Qt::black));
}

// Leaving the plate field with a wrong plate shows the balloon over the field, even though the check
// moves the focus back to it; Tab leaves the date-time box in one step, taking the date typed there.
TEST_F(AktCardTest, WrongPlateShowsItsBalloonAndTabLeavesTheDate) {
    m_fdb->CurrentUser.RIGHTS = QStringLiteral("all(super_edit.7)");
    TAkt_Form card(context());
    card.setWeighingEditable(true);
    card.show();
    // Focus changes and the balloon need a shown, active window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    control<QLineEdit>(card, "GOS_NOMER")->setFocus();
    // Each Cyrillic character is sent as text with Key_unknown, since no key code stands for it.
    for (const QChar c : QStringLiteral("А12ВС63"))
        QTest::sendKeyEvent(QTest::Click, control<QLineEdit>(card, "GOS_NOMER"), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    QTest::keyClick(control<QLineEdit>(card, "GOS_NOMER"), Qt::Key_Tab);
    QApplication::processEvents();
    QWidget* balloon = widgets::BalloonHintOf(control<QLineEdit>(card, "GOS_NOMER"));
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->findChild<QLabel*>("BalloonTitle")->text(), QStringLiteral("Внимание !"));
    EXPECT_EQ(balloon->findChild<QLabel*>("BalloonText")->text(),
              QStringLiteral("Гос номер машины указан не верно"));
    EXPECT_TRUE(control<QLineEdit>(card, "GOS_NOMER")->hasFocus());
    // The balloon sits above the field: its bottom is no lower than the field's top in screen
    // coordinates.
    EXPECT_LE(balloon->geometry().bottom(),
              control<QLineEdit>(card, "GOS_NOMER")->mapToGlobal(QPoint(0, 0)).y());

    widgets::DateBox* dt = control<widgets::DateBox>(card, "DT");
    ASSERT_EQ(dt->kind(), widgets::DateBox::Kind::DateTime);
    const QTime time = dt->dateTime().time();
    dt->setFocus();
    // With the cursor at the start, the typed digits overwrite the date part and the time stays.
    dt->setCursorPosition(0);
    QTest::keyClicks(dt, QStringLiteral("31122026")); // the date typed over, the time kept
    QTest::keyClick(dt, Qt::Key_Tab);
    EXPECT_FALSE(dt->hasFocus());
    // Only hours and minutes of the time are expected back.
    EXPECT_EQ(dt->dateTime(), QDateTime(QDate(2026, 12, 31), QTime(time.hour(), time.minute())));
    EXPECT_EQ(widgets::BalloonHintOf(dt), nullptr);
}

// The first click on the empty card fails the talon check, so exactly one message is expected. The
// second click stores the act. The stored row shows INFAFROM 1, OPTIONS 8 from the no-carrier tick
// and a trimmed comment. It also shows the user's region, USERID 1, net 15000-9000=6000, no
// KEY_PART2 and a generated DATAKEY.
TEST_F(AktCardTest, ManualEntryStoresTheCardAsANewAct) {
    m_fdb->CurrentUser.RIGHTS = QStringLiteral("all(super_edit.7)");
    m_fdb->CurrentUser.REGION = 63;
    auto form = openAll();
    const int before = form->grid()->rowCount();
    MessageInterceptor messages;
    DialogInterceptor answer([](QDialog& d) {
        auto& card = static_cast<TAkt_Form&>(d);
        EXPECT_EQ(card.windowTitle(), QStringLiteral("Ввод талона вручную"));
        EXPECT_EQ(control<QPushButton>(card, "Button1")->text(), QStringLiteral("Добавить"));
        // Label19 is hidden on a card opened for manual entry.
        EXPECT_FALSE(control<QLabel>(card, "Label19")->isVisibleTo(&card));
        control<QPushButton>(card, "Button1")
            ->click(); // empty card: the first check refuses it and the card stays open
        control<QLineEdit>(card, "TalonEdit")->setText("000321");
        control<QLineEdit>(card, "AKT_NUM")->setText("321");
        control<QLineEdit>(card, "GOS_NOMER")->setText("М321ММ63");
        control<QLineEdit>(card, "FIO")->setText("Сидоров С.С.");
        control<vorlan::refdata::TPoligonSelectBox>(card, "PoligonBox")->Select(1, QString());
        control<vorlan::refdata::TCARRIERSSelectBox>(card, "KontragentBox")->Select(1, QString());
        control<QSpinBox>(card, "Brutto")->setValue(15000);
        control<QSpinBox>(card, "Tara")->setValue(9000);
        control<QPlainTextEdit>(card, "Txt_Info")->setPlainText("  ручной ввод ");
        control<QCheckBox>(card, "chk_NoCarrier")->setChecked(true);
        control<QPushButton>(card, "Button1")->click();
    });
    form->ManualEntry();
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Необходимо указать номер талона"));
    EXPECT_EQ(form->grid()->rowCount(), before + 1);
    const QString where = QStringLiteral(" from SCAN_DATA where GOS_NOMER='М321ММ63'");
    EXPECT_EQ(value("select count(*)" + where).toInt(), 1);
    EXPECT_EQ(value("select INFAFROM" + where).toInt(), 1);
    EXPECT_EQ(value("select OPTIONS" + where).toInt(), 8);
    EXPECT_EQ(value("select INFO" + where).toString(), QStringLiteral("ручной ввод"));
    EXPECT_EQ(value("select REGION" + where).toInt(), 63);
    EXPECT_EQ(value("select USERID" + where).toInt(), 1);
    EXPECT_EQ(value("select BRUTTO-TARA" + where).toInt(), 6000);
    EXPECT_EQ(value("select KEY_PART2" + where).toString(), QString()); // a hand-entered act's key is its own
    EXPECT_FALSE(value("select DATAKEY" + where).toString().isEmpty());
}

// The first insert stores the act. The same key again asks before overwriting: No leaves the
// stored gross at 10000 and returns false, and Yes updates that single row to 11000.
TEST_F(AktCardTest, InsertionFromAKeyAsksBeforeOverwritingTheActWithThatKey) {
    auto form = openAll();
    talons::TKeyData key;
    key.DataKey = "CARD-KEY-1";
    key.KeyPart2 = "";
    key.GosNomer = "К001КК63";
    key.Brutto = 10000;
    key.Tara = 7000;
    key.Poligon = 1;
    key.KontragentID = 1;
    key.DTScan = talons::DateTimeToDayCount(QDateTime(vorlan::testing::monthStart(), QTime(8, 0)));
    ASSERT_TRUE(form->InsertAktFromKey(key, 1));
    const QString where = QStringLiteral(" from SCAN_DATA where DATAKEY='CARD-KEY-1'");
    key.Brutto = 11000;
    {
        MessageInterceptor messages({QMessageBox::No});
        EXPECT_FALSE(form->InsertAktFromKey(key, 1));
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_EQ(messages.requests()[0].text,
                  QStringLiteral("Данный акт уже есть в базе.\r\nОбновить аднные ?"));
        EXPECT_EQ(value("select BRUTTO" + where).toInt(), 10000);
    }
    {
        MessageInterceptor messages({QMessageBox::Yes});
        EXPECT_TRUE(form->InsertAktFromKey(key, 1));
        EXPECT_EQ(value("select count(*)" + where).toInt(), 1);
        EXPECT_EQ(value("select BRUTTO" + where).toInt(), 11000);
    }
    // A key beginning with "X" is never looked up: the unique index refuses the second act.
    key.DataKey = "X-LANDFILL-7";
    ASSERT_TRUE(form->InsertAktFromKey(key, 1));
    MessageInterceptor messages;
    EXPECT_FALSE(form->InsertAktFromKey(key, 1));
    ASSERT_EQ(messages.requests().size(), 1);
    EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Данный акт уже есть в базе"));
    EXPECT_EQ(value("select count(*) from SCAN_DATA where DATAKEY='X-LANDFILL-7'").toInt(), 1);
}

// An act read from a scanned act code is refused with a message before any card opens.
TEST_F(AktCardTest, EditingProtectsScannedActsAndClearsTheNewDriverMark) {
    auto form = openAll();
    selectRow(*form, "ТЕСТ2"); // read from a scanned act code
    {
        MessageInterceptor messages;
        DialogInterceptor never([](QDialog&) { ADD_FAILURE() << "the card must not open"; });
        form->EditCurrentAkt();
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_EQ(messages.requests()[0].text, QStringLiteral("Данную запись редактировать нельзя"));
    }
    // The card shows the new-driver mark as a red name and the talon padded to six digits. The
    // same answer runs for both EditCurrentAkt calls below.
    selectRow(*form, "ТЕСТ3"); // new driver, a copy (INFAFROM 205): weighing data editable
    DialogInterceptor answer([](QDialog& d) {
        auto& card = static_cast<TAkt_Form&>(d);
        EXPECT_EQ(card.windowTitle(), QStringLiteral("Редактирование талона вручную"));
        EXPECT_EQ(control<QLineEdit>(card, "FIO")->palette().color(QPalette::Text), QColor(Qt::red));
        EXPECT_EQ(control<QLineEdit>(card, "TalonEdit")->text(), QStringLiteral("000001"));
        EXPECT_FALSE(control<QLineEdit>(card, "FIO")->isReadOnly());
        control<QPlainTextEdit>(card, "Txt_Info")->setPlainText("исправлено");
        control<QCheckBox>(card, "SortBox1")->setChecked(true);
        control<QPushButton>(card, "Button1")->click();
    });
    MessageInterceptor messages; // the plate check of ТЕСТ3 fails: its card stays open
    form->EditCurrentAkt();
    // The refused save stored nothing, so the comment is still empty.
    EXPECT_EQ(value("select INFO from SCAN_DATA where GOS_NOMER='ТЕСТ3'").toString(), QString());
    m_fdb->execEdit("update SCAN_DATA set GOS_NOMER='Т003ТТ63', AKT_NUM='3' where GOS_NOMER='ТЕСТ3'");
    form->RefreshAktList();
    selectRow(*form, "Т003ТТ63");
    // With a valid plate and act number, the same answer now saves. The comment and sorting tick
    // are stored, and bit 16 is cleared as EditedOptions does.
    form->EditCurrentAkt();
    const QString where = QStringLiteral(" from SCAN_DATA where GOS_NOMER='Т003ТТ63'");
    EXPECT_EQ(value("select INFO" + where).toString(), QStringLiteral("исправлено"));
    EXPECT_EQ(value("select OPTIONS" + where).toInt(), 0); // bit 16 cleared
    EXPECT_EQ(value("select IS_SORT" + where).toInt(), 1);
    // Restores ТЕСТ3 with its new-driver bit so the other tests find it as before.
    m_fdb->execEdit("update SCAN_DATA set GOS_NOMER='ТЕСТ3', OPTIONS=16, INFO=null, IS_SORT=0, AKT_NUM=null "
                    "where GOS_NOMER='Т003ТТ63'");
}

TEST_F(AktCardTest, CopyInsertsTheCurrentActMarkedAsACopy) {
    m_fdb->CurrentUser.RIGHTS = QStringLiteral("all(super_edit.7)");
    auto form = openAll();
    m_fdb->execEdit("update SCAN_DATA set GOS_NOMER='Е555ЕЕ63' where GOS_NOMER='ТЕСТ1'");
    // The vehicle's card for the act's carrier and landfill gives the copy its key.
    m_fdb->execEdit("insert into REESTR_AVTO (GOS_NOMER, CARRIER, POLIGON1, POLIGON2, QRCODE) values "
                    "('Е555ЕЕ63', 1, 7, 1, 'RFID1COPYTEST')");
    form->RefreshAktList();
    selectRow(*form, "Е555ЕЕ63");
    const qint64 source = form->acts().fieldValue("IND").toLongLong();
    MessageInterceptor messages;
    int opened = 0;
    DialogInterceptor answer([&](QDialog& d) {
        ++opened;
        d.reject(); // the copy opens in the card; closing it keeps the copy as made
    });
    // Exactly one card opens for the copy, with no message. The copy has OPTIONS 32, INFAFROM
    // pointing at the source act, an INFO naming the copying user and the card's key. The current
    // row moves to the copy.
    form->CopyAkt();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(messages.requests().isEmpty());
    const QString where =
        QStringLiteral(" from SCAN_DATA where GOS_NOMER='Е555ЕЕ63' and IND<>%1").arg(source);
    EXPECT_EQ(value("select count(*)" + where).toInt(), 1);
    EXPECT_EQ(value("select OPTIONS" + where).toInt(), 32);
    EXPECT_EQ(value("select INFAFROM" + where).toLongLong(), source);
    EXPECT_TRUE(value("select INFO" + where).toString().startsWith(QStringLiteral("Скопировано admin ")));
    EXPECT_EQ(value("select DATAKEY" + where).toString(), QStringLiteral("RFID1COPYTEST"));
    EXPECT_EQ(form->acts().fieldValue("IND").toLongLong(), value("select IND" + where).toLongLong());
    // Deletes the copy, renames the source back and removes the vehicle card, restoring the shared
    // data.
    m_fdb->execEdit(
        QStringLiteral("delete from SCAN_DATA where GOS_NOMER='Е555ЕЕ63' and IND<>%1").arg(source));
    m_fdb->execEdit("update SCAN_DATA set GOS_NOMER='ТЕСТ1' where GOS_NOMER='Е555ЕЕ63'");
    m_fdb->execEdit("delete from REESTR_AVTO where QRCODE='RFID1COPYTEST'");
}

// Two rows hold 'A' and one holds 'B', and the current row is ТЕСТ1. Answering No to the question
// (which names the column's title) leaves 'B'. Answering Yes writes 'A' to every shown row, but
// the rows already holding 'A' keep their EDITDATE, so only the differing row was posted.
TEST_F(AktCardTest, AlignColumnPostsOnlyTheRowsThatDiffer) {
    m_fdb->CurrentUser.RIGHTS = QStringLiteral("all(massive_record_upate.6)");
    auto form = openAll();
    // Narrow the list to the three known acts (they share talon, carrier and landfill).
    control<QCheckBox>(*form, "chk_Dublicate")->setChecked(true);
    m_fdb->execEdit("update SCAN_DATA set INFO='A' where GOS_NOMER in ('ТЕСТ1','ТЕСТ2')");
    m_fdb->execEdit("update SCAN_DATA set INFO='B' where GOS_NOMER='ТЕСТ3'");
    form->RefreshAktList();
    ASSERT_NE(control<QMenu>(*form, "TitleMenu"), nullptr);
    selectRow(*form, "ТЕСТ1");
    const QVariant editedBefore =
        value("select max(EDITDATE) from SCAN_DATA where GOS_NOMER in ('ТЕСТ1','ТЕСТ2')");
    {
        MessageInterceptor no({QMessageBox::No});
        form->AlignColumn(form->grid()->columnIndex("INFO"));
        ASSERT_EQ(no.requests().size(), 1);
        EXPECT_EQ(
            no.requests()[0].text,
            QStringLiteral("Выровнять стобец - ( Комментарий оператора )\r\n в соответствии с выделением ?"));
    }
    EXPECT_EQ(value("select INFO from SCAN_DATA where GOS_NOMER='ТЕСТ3'").toString(), "B");
    const int shown = form->grid()->rowCount();
    MessageInterceptor yes({QMessageBox::Yes});
    form->AlignColumn(form->grid()->columnIndex("INFO"));
    EXPECT_EQ(
        value("select count(*) from SCAN_DATA where GOS_NOMER in ('ТЕСТ1','ТЕСТ2','ТЕСТ3') and INFO='A'")
            .toInt(),
        3);
    EXPECT_EQ(value("select max(EDITDATE) from SCAN_DATA where GOS_NOMER in ('ТЕСТ1','ТЕСТ2')"),
              editedBefore);
    // The list is reopened after aligning and still shows the same number of rows.
    EXPECT_EQ(form->grid()->rowCount(), shown); // the list is reopened
    m_fdb->execEdit("update SCAN_DATA set INFO=null where GOS_NOMER in ('ТЕСТ1','ТЕСТ2','ТЕСТ3')");
}

// A talon key opens the talon card with its number, its month in words and the carrier and
// landfill names. An act key opens a non-modal act card with the scanned gross; SmallError shows
// Label6.
TEST_F(AktCardTest, ScannedCodesOpenTheirCards) {
    auto form = openAll();
    talons::TKeyData talon;
    talon.Talon.Talon = "000123";
    talon.Talon.KontragentID = 1;
    talon.Talon.PoligonID = 1;
    talon.Talon.TalonDT = talons::DateToDayCount(QDate(2024, 3, 1));
    auto* talonCard = form->ShowTalonCard(talon);
    EXPECT_EQ(talonCard->windowTitle(), QStringLiteral("Талон"));
    EXPECT_EQ(control<QLineEdit>(*talonCard, "TalonEdit")->text(), QStringLiteral("000123"));
    EXPECT_EQ(control<QLabel>(*talonCard, "MonthLabel")->text(), QStringLiteral("Март 2024"));
    EXPECT_FALSE(control<QLineEdit>(*talonCard, "KontragentEdit")->text().isEmpty());
    EXPECT_FALSE(control<QLineEdit>(*talonCard, "PoligonEdit")->text().isEmpty());
    talonCard->close();
    talons::TKeyData act;
    act.Talon.Talon = "000045";
    act.GosNomer = "А123ВС63";
    act.Brutto = 15000;
    act.SmallError = true;
    auto* actCard = form->ShowAktCard(act);
    EXPECT_EQ(actCard->windowTitle(), QStringLiteral("Акты"));
    EXPECT_FALSE(actCard->isModal());
    EXPECT_TRUE(control<QLabel>(*actCard, "Label6")->isVisible());
    EXPECT_EQ(control<QSpinBox>(*actCard, "Brutto")->value(), 15000);
    actCard->close();
}

} // namespace

namespace {

TEST_F(AktCardTest, PrintButtonShowsTheWeighingActOfTheCard) {
    // The print needs the default templates in the database and loaded into a store the form can
    // reach through m_templates.
    db::installDefaultTemplates(*demo->db, db::defaultTemplatesDir());
    reports::TemplateStore templates(*m_fdb);
    templates.LoadDocumentCache();
    m_fdb->CurrentUser.RIGHTS = QStringLiteral("all(super_edit.7),takt_form(printakt.6)");
    this->m_templates = &templates;
    auto form = openAll();
    // Looks for the first row whose plate passes the plate rule and which has an act number, so
    // the card can be opened and printed.
    int row = -1; // an act whose plate passes the plate rule
    for (int r = 0; r < form->grid()->rowCount() && row < 0; ++r)
        if (refdata::VerifiGOSNomer(form->grid()->value(r, "GOS_NOMER").toString()) &&
            !form->grid()->value(r, "AKT_NUM").toString().isEmpty())
            row = r;
    ASSERT_GE(row, 0);
    form->grid()->setCurrentRow(row);
    const QString aktNum = form->acts().fieldValue("AKT_NUM").toString();
    QStringList previews;
    MessageInterceptor messages;
    // The interceptor sees both the card and the preview it opens. A preview is only recorded, and
    // the card clicks its print button.
    DialogInterceptor answer([&](QDialog& d) {
        if (auto* preview = qobject_cast<reports::ReportPreview*>(&d)) {
            previews << preview->document().name();
            return;
        }
        auto& card = static_cast<TAkt_Form&>(d);
        ASSERT_TRUE(control<QToolButton>(card, "PrintAkt")->isVisibleTo(&card));
        control<QToolButton>(card, "PrintAkt")->click();
    });
    form->EditCurrentAkt();
    EXPECT_TRUE(messages.requests().isEmpty());
    ASSERT_EQ(previews.size(), 1);
    // The preview is named after the weighing act and its act number padded to six digits.
    EXPECT_TRUE(previews[0].startsWith(QStringLiteral("АКТ взвешивания № ") + talons::PadZeroLeft(aktNum, 6)))
        << previews[0].toStdString();
}

// Types a scanner's text into the register: the prefix, the code and Enter.
void scan(TScanAktForm& form, const QString& code) {
    QWidget* target = form.grid()->view();
    QTest::keyClick(target, '/');
    for (const QChar c : code)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(target, Qt::Key_Return);
}

// The act code printed on the weighing act of a vehicle with a card: its key is the card's code.
QString printedActCode(const QString& cardCode, const QString& aktNum, const QDateTime& when, int brutto,
                       int tara) {
    acts::TMeasure ms;
    ms.AKT_NUM = aktNum;
    ms.DT = when;
    ms.FIO = QStringLiteral("Петров П.П.");
    ms.GOS_NOMER = QStringLiteral("Н123НН63");
    ms.Brutto = brutto;
    ms.TARA = tara;
    ms.POLIGON = 1;
    return acts::MeasureActCode(ms, cardCode, u'.');
}

// A scanned text is taken for what its reading found: a talon code (longer than 50 characters) opens
// the talon card and stores nothing; act codes of one vehicle (sharing its card's code as their key)
// are separate acts; the same paper act scanned again asks before updating exactly that act; a code
// whose date or masses cannot be read is shown, never stored; a carrier's representative stores nothing.
TEST_F(AktCardTest, ScannedTextsAreStoredByWhatTheyCarry) {
    talons::TRFIDData vehicle;
    vehicle.IND = 9001;
    vehicle.KontragentID = 1;
    vehicle.Region = 63;
    vehicle.Poligon[0] = 1;
    vehicle.GosNomer = QStringLiteral("Н123НН63");
    // The encoded vehicle card is the DATAKEY every act of this vehicle takes.
    const QString card = vehicle.EncodeToString(11);
    const QString where = QStringLiteral(" from SCAN_DATA where DATAKEY='%1'").arg(card);
    const QDateTime nine(vorlan::testing::monthStart(), QTime(9, 0)), ten = nine.addSecs(3600);
    const QString first = printedActCode(card, "501", nine, 15000, 7000);
    const QString second = printedActCode(card, "502", ten, 16000, 7100);
    // The act codes must be longer than the talon code below, so the reading can tell them apart
    // by length.
    ASSERT_GT(first.size(), 91);
    auto form = openAll();
    // Baseline row count; at the end, exactly the two acts of this vehicle are expected to have
    // been added.
    const int acts = value("select count(*) from SCAN_DATA").toInt();

    talons::TNewTalonData talon;
    talon.KontragentID = 1;
    talon.PoligonID = 1;
    talon.Region = 27;
    talon.TalonDT = talons::DateToDayCount(vorlan::testing::monthStart());
    talon.Talon = QStringLiteral("000045");
    const QString talonCode = talon.EncodeToString(7);
    ASSERT_GE(talonCode.size(), 50);
    {
        MessageInterceptor messages;
        // A talon code opens its card without a message and adds no row.
        scan(*form, talonCode);
        EXPECT_EQ(form->lastScan().kind, acts::ScannedCode::Talon);
        EXPECT_TRUE(messages.requests().isEmpty());
        EXPECT_EQ(value("select count(*) from SCAN_DATA").toInt(), acts);
    }
    {
        MessageInterceptor messages;
        // Two acts of one vehicle share the card's key but are stored as two acts without a
        // question. The act numbers are stored padded to six digits, and the acts are marked as
        // scanned.
        scan(*form, first);
        scan(*form, second);
        EXPECT_TRUE(messages.requests().isEmpty()) << messages.requests().value(0).text.toStdString();
        EXPECT_EQ(value("select count(*)" + where).toInt(), 2);
        EXPECT_EQ(value("select BRUTTO" + where + " and AKT_NUM='000501'").toInt(), 15000);
        EXPECT_EQ(value("select INFAFROM" + where + " and AKT_NUM='000502'").toInt(), acts::INFAFROM_SCANNED);
    }
    // Sets both stored gross masses to 1 so an update shows which row was touched.
    m_fdb->execEdit(QStringLiteral("update SCAN_DATA set BRUTTO=1 where DATAKEY='%1'").arg(card));
    {
        MessageInterceptor no({QMessageBox::No});
        // Scanning the first code again asks to update; No leaves both masses at 1, summing to 2.
        scan(*form, first);
        ASSERT_EQ(no.requests().size(), 1);
        EXPECT_EQ(no.requests()[0].text, QStringLiteral("Данный акт уже есть в базе.\r\nОбновить аднные ?"));
        EXPECT_EQ(value("select sum(BRUTTO)" + where).toInt(), 2);
    }
    {
        MessageInterceptor yes({QMessageBox::Yes});
        // Yes updates only act 000501 back to 15000 and adds no row.
        scan(*form, first);
        ASSERT_EQ(yes.requests().size(), 1);
        EXPECT_EQ(value("select count(*)" + where).toInt(), 2);
        EXPECT_EQ(value("select BRUTTO" + where + " and AKT_NUM='000501'").toInt(), 15000);
        EXPECT_EQ(value("select BRUTTO" + where + " and AKT_NUM='000502'").toInt(),
                  1); // the other act untouched
    }
    {
        // Gross below tare in the code: shown, refused.
        MessageInterceptor messages;
        // The code reads as an act, but gross below tare is refused with a "not saved" message and
        // no row.
        scan(*form, printedActCode(card, "503", ten.addSecs(600), 5000, 9000));
        EXPECT_EQ(form->lastScan().kind, acts::ScannedCode::Act);
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_TRUE(messages.requests()[0].text.contains(QStringLiteral("Акт не сохранен")));
        EXPECT_EQ(value("select count(*)" + where).toInt(), 2);
    }
    {
        MessageInterceptor messages;
        // A 600-character scan is refused as too long.
        scan(*form, QString(600, u'7'));
        ASSERT_EQ(messages.requests().size(), 1);
        EXPECT_TRUE(
            messages.requests()[0].text.startsWith(QStringLiteral("Отсканированный текст слишком длинный")));
    }
    // The first register is destroyed before a new one opens under the carrier's interface id.
    form.reset();
    m_fdb->CurrentUser.INTERFASEID = 2; // a carrier's representative
    auto carrierForm = openAll();
    MessageInterceptor messages;
    // For a carrier's representative, the act code is still read as an act but no row is stored,
    // so the total stays at the baseline plus two.
    scan(*carrierForm, printedActCode(card, "504", ten.addSecs(1200), 12000, 7000));
    EXPECT_EQ(carrierForm->lastScan().kind, acts::ScannedCode::Act);
    EXPECT_EQ(value("select count(*)" + where).toInt(), 2);
    EXPECT_EQ(value("select count(*) from SCAN_DATA").toInt(), acts + 2);
    m_fdb->execEdit(QStringLiteral("delete from SCAN_DATA where DATAKEY='%1'").arg(card));
}

// Every act entered by hand for a vehicle with a card takes the card's code as its key: two entries at
// different times and a copy are three acts, stored without the duplicate question; the same weighing
// time again is the same act. A hand-entered act shows its landfill and net mass at once.
TEST_F(AktCardTest, HandEntriesAndCopiesOfACardedVehicleAreSeparateActs) {
    m_fdb->CurrentUser.RIGHTS = QStringLiteral("all(super_edit.7)");
    // A vehicle card with this QRCODE gives every hand entry of the plate its key.
    m_fdb->execEdit("insert into REESTR_AVTO (GOS_NOMER, CARRIER, POLIGON1, QRCODE) values "
                    "('Р777РР63', 1, 1, 'RFID1HANDTEST')");
    const QString where = QStringLiteral(" from SCAN_DATA where DATAKEY='RFID1HANDTEST'");
    const QDateTime nine(vorlan::testing::monthStart(), QTime(9, 0));
    auto form = openAll();
    QList<widgets::MessageRequest> asked;
    // Fills and submits one card for the given time and gross mass, answering No to any question.
    // Every message asked is collected in asked.
    const auto enter = [&](const QDateTime& when, int brutto) {
        MessageInterceptor messages({QMessageBox::No});
        DialogInterceptor answer([&](QDialog& d) {
            auto& card = static_cast<TAkt_Form&>(d);
            control<QLineEdit>(card, "TalonEdit")->setText("000077");
            control<QLineEdit>(card, "AKT_NUM")->setText("77");
            control<QLineEdit>(card, "GOS_NOMER")->setText("Р777РР63");
            control<QLineEdit>(card, "FIO")->setText("Сидоров С.С.");
            control<vorlan::refdata::TPoligonSelectBox>(card, "PoligonBox")->Select(1, QString());
            control<vorlan::refdata::TCARRIERSSelectBox>(card, "KontragentBox")->Select(1, QString());
            control<widgets::DateBox>(card, "DT")->setDateTime(when);
            control<QSpinBox>(card, "Brutto")->setValue(brutto);
            control<QSpinBox>(card, "Tara")->setValue(8000);
            control<QPushButton>(card, "Button1")->click();
        });
        form->ManualEntry();
        asked += messages.requests();
    };
    // The new act shows its landfill name at once, with net 15000-8000=7000. Its legal-entity id
    // is stored.
    enter(nine, 15000);
    EXPECT_FALSE(form->acts().fieldValue("POLIGONName").toString().isEmpty()); // named at once, no refresh
    EXPECT_EQ(form->acts().fieldValue("VES").toInt(), 7000);
    EXPECT_FALSE(value("select UR_NAME_ID" + where).isNull());
    // An hour later is a second act with the same key, stored without a question.
    enter(nine.addSecs(3600), 16000);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(value("select count(*)" + where).toInt(), 2);
    // The same weighing time is taken for the first act, so the update question comes and No keeps
    // two rows.
    enter(nine, 17000); // the same weighing time: the same act, the operator declines to update it
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Данный акт уже есть в базе.\r\nОбновить аднные ?"));
    EXPECT_EQ(value("select count(*)" + where).toInt(), 2);

    form->RefreshAktList();
    selectRow(*form, "Р777РР63");
    MessageInterceptor messages;
    DialogInterceptor closeCopy([](QDialog& d) { d.reject(); });
    // The copy is a third act with the same key, stored without a question and shown with its
    // landfill name.
    form->CopyAkt();
    EXPECT_TRUE(messages.requests().isEmpty()) << messages.requests().value(0).text.toStdString();
    EXPECT_EQ(value("select count(*)" + where).toInt(), 3);
    EXPECT_FALSE(form->acts().fieldValue("POLIGONName").toString().isEmpty());
    m_fdb->execEdit("delete from SCAN_DATA where DATAKEY='RFID1HANDTEST'");
    m_fdb->execEdit("delete from REESTR_AVTO where QRCODE='RFID1HANDTEST'");
}

// Saving an act that another user changed meanwhile is refused with the operator's message; the card
// opens again over the act as it is now, with the operator's entries, and saving it then stores them.
TEST_F(AktCardTest, StaleSaveOfAnActKeepsTheOperatorsEntries) {
    auto form = openOnEditableAct("С001СС63", "9");
    const QString where = QStringLiteral(" from SCAN_DATA where GOS_NOMER='С001СС63'");
    int opened = 0;
    QString commentOnReopen;
    int bruttoOnReopen = 0;
    MessageInterceptor messages;
    // On the first opening, another user's update lands while the card is open, and the operator
    // types a comment. The second opening records what the card shows. Both openings then press
    // the main button.
    DialogInterceptor answer([&](QDialog& d) {
        auto& card = static_cast<TAkt_Form&>(d);
        if (++opened == 1) {
            // Another workstation stores new masses while this card is open.
            m_fdb->execEdit("update SCAN_DATA set BRUTTO=30000, TARA=9999 where GOS_NOMER='С001СС63'");
            control<QPlainTextEdit>(card, "Txt_Info")->setPlainText("моя правка");
        } else {
            commentOnReopen = control<QPlainTextEdit>(card, "Txt_Info")->toPlainText();
            bruttoOnReopen = control<QSpinBox>(card, "Brutto")->value();
        }
        control<QPushButton>(card, "Button1")->click();
    });
    form->EditCurrentAkt();
    // The stale save is refused with the changed-by-another-user message. The card reopens once
    // with the operator's comment and the gross of 12000 entered earlier, not the other user's
    // 30000. That second save stores the comment.
    EXPECT_EQ(opened, 2);
    ASSERT_FALSE(messages.requests().isEmpty());
    EXPECT_TRUE(
        messages.requests()[0].text.startsWith(QStringLiteral("Запись изменена другим пользователем")))
        << messages.requests()[0].text.toStdString();
    EXPECT_EQ(commentOnReopen, QStringLiteral("моя правка"));
    EXPECT_EQ(bruttoOnReopen, 12000); // the operator's entries, not the other user's
    EXPECT_EQ(value("select INFO" + where).toString(), QStringLiteral("моя правка"));
    m_fdb->execEdit(
        "update SCAN_DATA set GOS_NOMER='ТЕСТ1', AKT_NUM=null, INFO=null, BRUTTO=12000, TARA=8000 "
        "where GOS_NOMER='С001СС63'");
}

} // namespace

namespace {

// Tabs and line breaks, including CRLF, a lone LF and the Unicode line separator, become single
// spaces. Runs collapse to one space, and leading whitespace is dropped.
TEST(AktCardLogic, CommentIsOneLine) {
    const QList<QPair<QString, QString>> cases = {
        {"abc", "abc"},   {"abcx\ty", "abcx y"},  {"a\r\nb\n\nc", "a b c"},
        {"a \tb", "a b"}, {"\tначало", "начало"}, {QString("x") + QChar::LineSeparator + "y", "x y"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(acts::oneLineComment(text), expected) << text.toStdString();
}

// Tab leaves the comment, Enter in it does what the card's Enter does elsewhere (the main button), and
// a pasted text keeps no tab or line break.
TEST_F(AktCardTest, CommentTakesNoTabAndEnterSavesTheCard) {
    auto form = openOnEditableAct("К100КК63", "7");
    MessageInterceptor messages;
    // -2 marks "never set", so a dialog that never ran fails the check below.
    int closedWith = -2;
    DialogInterceptor answer([&](QDialog& d) {
        d.activateWindow();
        auto* comment = control<QPlainTextEdit>(d, "Txt_Info");
        comment->setFocus();
        comment->clear();
        QTest::keyClicks(comment, "abcx");
        // Tab moves focus out of the comment instead of inserting a tab.
        QTest::keyClick(comment, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), comment) << "Tab moves on";
        comment->setFocus();
        QTest::keyClick(comment, Qt::Key_End);
        // The pasted tab and line break are turned into spaces, so the saved comment is "abcx y
        // z".
        comment->insertPlainText(QStringLiteral("\ty\nz")); // as a paste brings it
        QTest::keyClick(comment, Qt::Key_Return);
        closedWith = d.result();
    });
    form->EditCurrentAkt();
    // Return in the comment closes the card with Ok, saving it like the main button.
    EXPECT_EQ(closedWith, TAkt_Form::Ok) << "Enter in the comment saves";
    EXPECT_TRUE(messages.requests().isEmpty());
    EXPECT_EQ(value("select INFO from SCAN_DATA where GOS_NOMER='К100КК63'").toString(),
              QStringLiteral("abcx y z"));
    m_fdb->execEdit(
        "update SCAN_DATA set GOS_NOMER='ТЕСТ1', INFO=null, AKT_NUM=null where GOS_NOMER='К100КК63'");
}

// A user of all regions keeps an edited act's region; his copy takes its landfill's region.
TEST_F(AktCardTest, SavingNeverMovesAnActIntoTheSaversRegion) {
    // A region of 0 stands for a user of all regions here. The edit keeps the act's region 63. The
    // copy takes the region of landfill 1, which must be non-zero.
    m_fdb->CurrentUser.REGION = 0;
    auto form = openOnEditableAct("К200КК63", "8");
    const qint64 ind = form->acts().fieldValue("IND").toLongLong();
    MessageInterceptor messages;
    int cards = 0;
    DialogInterceptor answer([&](QDialog& d) {
        // The first card saves the act unchanged; the second shows the copy, closed as it is.
        if (++cards == 1)
            control<QPushButton>(d, "Button1")->click();
        else
            d.reject();
    });
    form->EditCurrentAkt();
    EXPECT_EQ(value(QStringLiteral("select REGION from SCAN_DATA where IND=%1").arg(ind)).toInt(), 63);
    form->CopyAkt();
    const QString copy = QStringLiteral(" from SCAN_DATA where GOS_NOMER='К200КК63' and IND<>%1").arg(ind);
    EXPECT_EQ(value("select count(*)" + copy).toInt(), 1);
    EXPECT_EQ(value("select REGION" + copy).toInt(),
              value("select REGION from POLIGONS where IND=1").toInt());
    EXPECT_GT(value("select REGION" + copy).toInt(), 0);
    EXPECT_TRUE(messages.requests().isEmpty());
    m_fdb->execEdit("delete" + copy);
    m_fdb->execEdit("update SCAN_DATA set GOS_NOMER='ТЕСТ1', AKT_NUM=null where GOS_NOMER='К200КК63'");
}

} // namespace

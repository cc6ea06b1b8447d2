/*
 * Builds the rule tree a new database starts with from the flat table kRules and writes serialized
 * trees into the reserved REPORT_TEMPLATE row. kRules is walked in order, and each rule's depth
 * picks its parent among the nodes added just before it. installRightsTree writes a tree
 * unconditionally in one transaction. installMissingRightsTree writes the default tree only when
 * the reserved row has none: it first fills an existing empty row, and otherwise inserts one. It
 * treats lock, conflict and duplicate-key errors as another copy having stored its tree first.
 */
#include "access/DefaultRightsTree.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"

namespace vorlan::access {

namespace {

// Rules are listed parent first, each child right after its parent, so a rule of depth d belongs
// to the nearest earlier rule of depth d-1; each rule's depth may be at most one more than the
// previous rule's.
struct Rule {
    int depth; // 0: top level
    const char* name;
    const char* entries; // empty: a group
    bool allowed;        // the default state
    bool superAdmin;
};

// A control shown by a rule is hidden in its window's design (rule denied by default, code 6 or 7);
// a control hidden by a rule is there by design (rule allowed by default, code 0 or 4).
const Rule kRules[] = {
    {0, "Главное меню", "", false, false},
    {1, "Справочники", "startform(directory.6)", false, false},
    {2, "Контрагенты ТКО", "startform(mnproprietor.6)", false, false},
    {2, "Контрагенты ПРОМ", "startform(kontrprom.6)", false, false},
    {2, "Виды отходов", "startform(mnfkko.6)", false, false},
    {2, "Лимиты", "startform(veslimit.6)", false, false},
    {2, "Реестр авто", "startform(avtoreg.6)", false, false},
    {1, "Талоны", "startform(n1.6)", false, false},
    {2, "Талоны ТКО", "startform(talontko_menu.6)", false, false},
    {2, "Талоны Пром", "startform(talonprom_menu.6)", false, false},
    {1, "Акты", "startform(n2.0)", true, false},
    {1, "Журнал Вьезд/Выезд", "startform(in_out_log.6)", false, false},
    {1, "Администрирование", "startform(n3.6)", false, false},
    {2, "Управление пользователями", "startform(n4.6)", false, true},
    {2, "Залить обновление", "startform(n5.6)", false, true},
    {2, "Импорт из базы полигона", "startform(firebird1.6)", false, false},
    {2, "Проверка треков Wialon", "startform(wialon1.6)", false, false},
    {2, "Справочник весов", "startform(menu_vesy.6)", false, false},
    {2, "Закрытые периоды", "startform(n8.6)", false, false},
    {2, "Шаблоны документов", "startform(reporttempl.6)", false, true},
    {2, "Отправка в KESTRA", "startform(kestra1.6)", false, false},
    {2, "Отправка актов на полигон", "startform(mitopoligon.6)", false, false},
    {2, "Связь с полигонами", "startform(milastscan.0)", true, false},

    {0, "Реестр актов", "", false, false},
    {1, "Ввод акта вручную", "scanaktform(button3.0)", true, false},
    {1, "Редактирование акта", "scanaktform(speedbutton2.0)", true, false},
    {1, "Информация о записи", "scanaktform(infobutton.0)", true, false},
    {1, "История действий", "scanaktform(historybutton.0)", true, false},
    {1, "Печать актов", "scanaktform(speedbutton1.0)", true, false},
    {1, "Выгрузка в Excel", "scanaktform(button2.0)", true, false},
    {1, "Отчеты", "scanaktform(speedbutton4.0)", true, false},
    {1, "Удаление актов из таблицы", "scanaktform(dbgrideh1.4)", true, false},
    {1, "Показать удаленные", "scanaktform(chk_showdeleted.6)", false, false},
    {1, "Совпадения по талонам", "scanaktform(chk_dublicate.6)", false, false},
    {1, "Изменение колонки у многих актов", "all(massive_record_upate.6)", false, false},

    {0, "Карточка акта", "", false, false},
    {1, "Правка актов без ограничений", "all(super_edit.7)", false, false},
    {1, "Копирование акта", "takt_form(copybutton.7)", false, false},
    {1, "Печать акта", "takt_form(printakt.6)", false, false},

    {0, "Талоны", "", false, false},
    {1, "Печать новых талонов ТКО", "talonstkolistform(printnewbutton.7)", false, false},
    {1, "Повторная печать диапазона ТКО", "talonstkolistform(reprintbutton.7)", false, false},
    {1, "Печать новых талонов Пром", "talonspromlistform(printnewbutton.7)", false, false},

    {0, "Тарифы и контрагенты", "", false, false},
    {1, "Тариф ТКО", "all(tarif_tko.6)", true, false},
    {1, "Тариф Свалки", "all(tarif_svalki.6)", true, false},
    {1, "Тариф Н/С", "all(tarif_ns.6)", true, false},
    {1, "Тариф Хвосты", "all(tarif_tail.6)", true, false},
    {1, "Промышленные тарифы", "all(tarif_prom.6)", true, false},
    {1, "Субподрядчики отдельными контрагентами", "all(sub_contractor.6)", false, false},
    {1, "Время актов в отчетах", "all(akt_date_time.0)", true, false},
};

} // namespace

RightsTree defaultRightsTree() {
    RightsTree tree;
    QList<NodePath> last; // the path of the last node added at each depth
    for (const Rule& r : kRules) {
        RightsNode node =
            makeRule(QString::fromUtf8(r.name), QString::fromUtf8(r.entries), r.allowed, r.superAdmin);
        // A fresh tree starts with every rule in its default state, so a user given this tree gets
        // exactly what the windows' design shows.
        node.rule.Enabled = node.rule.DefEnabled;
        // Example: the depth-1 rule after a depth-0 group takes last[0], the path of that group; a
        // depth-0 rule gets an empty path and becomes a top-level node.
        const NodePath parent = r.depth > 0 ? last[r.depth - 1] : NodePath();
        const NodePath added =
            parent.isEmpty() ? addNode(tree, {}, false, node) : addNode(tree, parent, true, node);
        // Grows `last` by one when the depth goes one deeper and drops deeper entries when it goes
        // shallower, so `last` holds exactly the ancestors of the next rule; after a depth-2 rule,
        // a depth-0 rule leaves one entry.
        last.resize(r.depth + 1);
        last[r.depth] = added;
    }
    return tree;
}

void installRightsTree(db::Database& db, const RightsTree& tree) {
    db::Transaction tx(db, db::TransactionMode::ReadCommittedWriteNoWait);
    db::Query q(db, tx);
    q.setStatement(saveRightsTreeStatement(writeRightsTree(tree)));
    q.execute();
    tx.commit();
}

bool installMissingRightsTree(db::Database& db) {
    // The tree is serialized before the transaction starts, so the same bytes serve both the
    // update and the insert.
    const QByteArray bytes = writeRightsTree(defaultRightsTree());
    const db::Params row{{QStringLiteral("ID"), kRightsTreeRow}};
    db::Transaction tx(db, db::TransactionMode::ReadCommittedWriteNoWait);
    try {
        // The row reserved for the tree may be there without a tree in it.
        db::Query fill(db, tx);
        // The "REPORT is null" condition means a tree already in the row is never overwritten; one
        // affected row means the empty reserved row now holds the default tree.
        fill.setStatement(
            {QStringLiteral("update REPORT_TEMPLATE set REPORT=:REPORT where ID=:ID and REPORT is null"),
             row + db::Params{{QStringLiteral("REPORT"), bytes}}});
        fill.execute();
        // Zero rows means either the reserved row is absent or it already holds a tree; the count
        // below tells which.
        if (fill.rowsAffected() == 0) {
            db::Query look(db, tx);
            look.setStatement({QStringLiteral("select count(*) from REPORT_TEMPLATE where ID=:ID"), row});
            // The row exists, so the update skipped it because it has a tree: that tree is kept
            // and nothing is stored.
            if (look.scalar().toInt() > 0) {
                tx.commit();
                return false;
            }
            // Keeps the parameters saveRightsTreeStatement builds but uses a plain insert, so a
            // row another copy inserted meanwhile makes this fail with a duplicate key instead of
            // being replaced.
            db::Statement insert = saveRightsTreeStatement(bytes);
            insert.sql = QStringLiteral("insert into REPORT_TEMPLATE (ID,KNAME,INFO,REPORT) values "
                                        "(:ID,:KNAME,:INFO,:REPORT)");
            db::Query store(db, tx);
            store.setStatement(insert);
            store.execute();
        }
    } catch (const db::DbError& e) {
        // Another copy is storing its tree at this moment: that tree stays.
        if (!e.hasCode(db::gds::unique_key_violation) && !e.hasCode(db::gds::no_dup) &&
            !e.hasCode(db::gds::lock_conflict) && !e.hasCode(db::gds::update_conflict) &&
            !e.hasCode(db::gds::deadlock))
            throw;
        tx.rollback();
        return false;
    }
    // One commit covers both the filled row and the inserted one.
    tx.commit();
    return true;
}

} // namespace vorlan::access

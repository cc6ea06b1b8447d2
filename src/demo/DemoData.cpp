/*
 * Fills an empty database with demo data through one Generator. run() inserts reference rows in a
 * fixed order: landfills, carriers, users, references and vehicles, all in one write transaction
 * that is committed once. It then adds acts (committed every 5000), talons and the legitimacy
 * adjustments, and finally installs templates and the rights tree. Each later step reads lists
 * kept by the earlier ones, so the order cannot change. Every random draw comes from one generator
 * seeded with options.seed. Statements are prepared once per distinct text and reused through a
 * cache.
 */
#include "demo/DemoData.h"

#include "access/DefaultRightsTree.h"
#include "acts/ActRecord.h"
#include "db/Database.h"
#include "db/DefaultTemplates.h"
#include "db/NoPasswordHash.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "refdata/Domain.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>

namespace vorlan::demo {

using namespace db;
namespace {

// One generated landfill. The inserts fill in its database ids, and acts() later draws its scales
// and operators from the lists kept here.
struct Landfill {
    int ind = 0;
    QString name, legal;
    int region = 0;
    double x = 0, y = 0;
    // Stored on every act of this landfill as UR_NAME_ID.
    int reg = 0; // POLIGONS_REG row
    QList<int> scales;
    QList<int> operators; // users of interface type 3
};

struct Carrier {
    int ind;
    // The kind decides tarifs, monthly limits and talon numbering.
    int kind; // 0 municipal, 1 industrial
    int region;
};

struct Vehicle {
    int ind;
    int carrier;
    int region;
    int tarif;
    // The vehicle's landfills, one to four distinct ids, written to POLIGON1..POLIGON4.
    QList<int> poligons;
    QString plate;
    // The code written to QRCODE, also used as the key of acts that come from landfill systems.
    QString code;
};

const QStringList kPlateLetters = {"А", "В", "Е", "К", "М", "Н", "О", "Р", "С", "Т", "У", "Х"};
const QStringList kSurnames = {"Иванов",  "Петров",   "Сидоров", "Кузнецов", "Смирнов", "Попов",   "Васильев",
                               "Соколов", "Михайлов", "Новиков", "Фёдоров",  "Морозов", "Волков",  "Алексеев",
                               "Лебедев", "Семёнов",  "Егоров",  "Павлов",   "Козлов",  "Степанов"};
const QStringList kInitials = {"А.", "В.", "Г.", "Д.", "Е.", "И.", "К.", "Л.", "М.", "Н.", "О.", "П.", "С."};

class Generator {
public:
    // The transaction starts on first use. Every cached query runs in it, so each commit() covers
    // all rows inserted since the last one.
    Generator(Database& db, const DemoOptions& o)
        : m_db(db), m_o(o), m_rng(o.seed), m_tx(db, TransactionMode::ReadCommittedWriteNoWait) {}

    DemoSummary run() {
        // Everything before the commit below is reported as a single progress step.
        step("Справочники", 0, 1);
        landfills();
        carriers();
        users();
        references();
        vehicles();
        // Reference rows are committed before the much longer act loop, which commits on its own
        // schedule.
        m_tx.commit();
        acts();
        talons();
        legitimacyCases();
        m_summary.templates = installDefaultTemplates(m_db, m_o.templatesDir);
        access::installRightsTree(m_db, access::defaultRightsTree());
        step("Готово", 1, 1);
        return m_summary;
    }

private:
    // n must be at least 1, because for n = 0 the range would be [0, -1]. any() therefore needs a
    // non-empty list.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    template <typename T> const T& any(const QList<T>& list) { return list[pick(int(list.size()))]; }
    void step(const QString& name, int done, int total) {
        if (m_o.progress) m_o.progress(name, done, total);
    }

    // Returns the first column of the first result row, which is the RETURNING IND, or 0 when the
    // statement yields no row.
    int insert(const QString& sql, const QList<QPair<QString, QVariant>>& values) {
        Query& q = statement(sql);
        for (const auto& [name, value] : values)
            q.bind(name, value);
        q.execute();
        return q.next() ? q.value(0).toInt() : 0;
    }
    // The cache is keyed by the exact SQL text, so two spellings of one statement prepare two
    // queries. std::map nodes never move, so returned references stay valid.
    Query& statement(const QString& sql) {
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.emplace(sql, std::make_unique<Query>(m_db, m_tx, sql)).first;
        return *it->second;
    }

    // Six named landfills, then the test landfill, then a legal-entity row and two scales for each
    // of the seven.
    void landfills() {
        struct L {
            const char* name;
            const char* legal;
            int region;
            double x, y;
        };
        const L list[] = {
            {"Полигон ТКО г. Хабаровск", "ООО \"Хабаровский полигон\"", 27, 48.5538, 135.2216},
            {"Полигон г. Комсомольск-на-Амуре", "МУП \"Спецавтохозяйство\"", 27, 50.5912, 137.0428},
            {"Полигон г. Амурск", "ООО \"Амурэкология\"", 27, 50.2371, 136.8755},
            {"Полигон г. Самара", "ООО \"ЭкоСтройРесурс\"", 63, 53.3321, 50.0815},
            {"Полигон г. Тольятти", "АО \"Тольяттинский полигон\"", 63, 53.5627, 49.3110},
            {"Полигон г. Сызрань", "ООО \"Сызраньэко\"", 63, 53.1324, 48.4212},
        };
        for (const L& l : list) {
            Landfill f;
            f.name = QString::fromUtf8(l.name);
            f.legal = QString::fromUtf8(l.legal);
            f.region = l.region;
            f.x = l.x;
            f.y = l.y;
            f.ind = insert("insert into POLIGONS (FNAME, REGION, DEL, COORD_X, COORD_Y) values (:FNAME, "
                           ":REGION, 0, :X, :Y) returning IND",
                           {{"FNAME", f.name}, {"REGION", f.region}, {"X", f.x}, {"Y", f.y}});
            m_landfills.append(f);
        }
        // The test landfill has the fixed identifier 101.
        Landfill test;
        // The fixed id 101 is excluded from vehicles, limits and talons further on; acts reach it
        // only by a 1% draw.
        test.ind = 101;
        test.name = QStringLiteral("Тестовый полигон");
        test.legal = QStringLiteral("Тестовое юрлицо");
        test.region = refdata::RegionKhabarovsk;
        test.x = 48.48;
        test.y = 135.07;
        insert("insert into POLIGONS (IND, FNAME, REGION, DEL, COORD_X, COORD_Y) values (101, :FNAME, 27, 0, "
               ":X, :Y) returning IND",
               {{"FNAME", test.name}, {"X", test.x}, {"Y", test.y}});
        m_landfills.append(test);
        // The test landfill was appended last, so it is m_landfills.last() from here on.
        for (Landfill& f : m_landfills) {
            f.reg = insert(
                "insert into POLIGONS_REG (FNAME, POLIGON, REGION) values (:FNAME, :P, :R) returning IND",
                {{"FNAME", f.legal + QStringLiteral(" (") + f.name + u')'}, {"P", f.ind}, {"R", f.region}});
            // The scale names use ind * 10 + i, so landfill 5 gets №51 and №52. If between()
            // yields 3, scale 1 was verified 3 months ago and scale 2 falls due 3 months ahead.
            for (int i = 1; i <= 2; ++i)
                f.scales << insert(
                    "insert into VESY (POLIGON, NAME, POVER, DEL) values (:P, :NAME, :POVER, 0) returning "
                    "IND",
                    {{"P", f.ind},
                     {"NAME", QStringLiteral("Весы автомобильные ВА-60 №%1").arg(f.ind * 10 + i)},
                     // the first scales were verified lately, the second are due for it
                     {"POVER",
                      QDateTime(m_o.today.addMonths((i == 1 ? -1 : 1) * between(1, 11)), QTime(0, 0))}});
        }
        m_summary.landfills = int(m_landfills.size());
    }

    // Each region gets six carriers. The first four are municipal and the last two industrial. The
    // first two each also get two sub-contractors of the same kind and region, which makes 10 per
    // region and 20 in m_carriers.
    void carriers() {
        const char* names27[] = {"ООО \"ЭкоТранс\"", "ООО \"Чистый город\"", "АО \"Спецтранс\"",
                                 "ИП Соловьёв",      "ООО \"ДВ Вывоз\"",     "ООО \"Амур-Экология\""};
        const char* names63[] = {"ООО \"Волга-Эко\"", "ООО \"СамараВывоз\"",  "АО \"Экосистема\"",
                                 "ИП Гришин",         "ООО \"Жигули-Транс\"", "ООО \"ПромОтходы\""};
        for (int region : {27, 63}) {
            const char** names = region == refdata::RegionKhabarovsk ? names27 : names63;
            for (int i = 0; i < 6; ++i) {
                const int kind = i < 4 ? 0 : 1;
                const QString name = QString::fromUtf8(names[i]);
                const int ind = insert("insert into CARRIERS (FNAME, FTYPE, REGION, DEL, SUB_IND) values "
                                       "(:F, :T, :R, 0, 0) returning IND",
                                       {{"F", name}, {"T", kind}, {"R", region}});
                m_carriers.append({ind, kind, region});
                if (i < 2) { // sub-contractors: FNAME is the parent's name, SUB_FNAME their own
                    for (int s = 1; s <= 2; ++s) {
                        // The sub-contractor's own name carries the parent's id; parent 7 gives
                        // "ИП Субподрядчик 7-1" and "…7-2".
                        const QString own = QStringLiteral("ИП Субподрядчик %1-%2").arg(ind).arg(s);
                        const int sub =
                            insert("insert into CARRIERS (FNAME, FTYPE, REGION, DEL, SUB_IND, SUB_FNAME) "
                                   "values (:F, :T, :R, 0, :P, :S) returning IND",
                                   {{"F", name}, {"T", kind}, {"R", region}, {"P", ind}, {"S", own}});
                        m_carriers.append({sub, kind, region});
                    }
                }
            }
        }
        // One deleted counterparty that lists never show.
        insert("insert into CARRIERS (FNAME, FTYPE, REGION, DEL, SUB_IND) values ('ООО \"Закрыто\"', 0, 27, "
               "1, 0) returning IND",
               {});
        m_summary.carriers = int(m_carriers.size());
    }

    // Rights of the demo users: the administrator reaches every window the program has (the reference
    // lists, the vehicle registry, the administration menu with the templates) and may do everything they
    // offer; an operator works the act register and the reference lists, entering and correcting acts
    // (the act card's weighing fields need "super_edit.7"). Extend the administrator's list as windows
    // are added to the main menu.
    static QString rightsOf(int type) {
        // Type 0 is the administrator and type 1 an operator. Carrier representatives (2) and
        // landfill operators (3) get an empty rights string.
        if (type == 0)
            return QStringLiteral(
                "all(super_edit.7,massive_record_upate.6,sub_contractor.6),"
                "startform(directory.6,mnproprietor.6,kontrprom.6,mnfkko.6,veslimit.6,avtoreg.6,n1.6,"
                "talontko_menu.6,talonprom_menu.6,n3.6,n4.6,n5.6,wialon1.6,menu_vesy.6,n8.6,reporttempl.6),"
                "scanaktform(chk_showdeleted.6,chk_dublicate.6),takt_form(copybutton.7,printakt.6),"
                "talonstkolistform(printnewbutton.7,reprintbutton.7),talonspromlistform(printnewbutton.7)");
        if (type == 1)
            return QStringLiteral(
                "all(super_edit.7),startform(directory.6,mnproprietor.6,mnfkko.6,veslimit.6,"
                "avtoreg.6,n1.6,talontko_menu.6,talonprom_menu.6),scanaktform(chk_dublicate.6),"
                "takt_form(printakt.6),talonstkolistform(printnewbutton.7)");
        return {};
    }

    int user(const QString& name, int type, int del, const QString& fio, int region, int carrier, int poligon,
             const QString& filter = QString()) {
        // Every demo user gets the same no-password hash, an address built from the lower-cased
        // name, and a position chosen by type.
        return insert("insert into USERS (USERNAME, HASH, INTERFASEID, RIGHTS, DEL, PROGVERSION, REALFIO, "
                      "DOLGNOST, EMAIL, "
                      "CARRIERID, POLIGONID, REGION, POLIGON_FILTER, VISIBLE, USERID) values (:U, :H, :T, "
                      ":RIGHTS, :D, 'NOPROG', "
                      ":FIO, :POS, :EMAIL, :C, :P, :R, :PF, 1, 0) returning IND",
                      {{"U", name},
                       {"H", QString::fromLatin1(db::NoPasswordHash)},
                       {"T", type},
                       {"D", del},
                       {"FIO", fio},
                       {"POS", type == 0 ? QStringLiteral("Администратор") : QStringLiteral("Специалист")},
                       {"EMAIL", name.toLower() + QStringLiteral("@example.ru")},
                       {"C", carrier},
                       {"P", poligon},
                       {"R", region},
                       {"PF", filter},
                       {"RIGHTS", rightsOf(type)}});
    }

    void users() {
        // IND 1 is the administrator.
        insert("insert into USERS (IND, USERNAME, HASH, INTERFASEID, RIGHTS, DEL, PROGVERSION, REALFIO, "
               "DOLGNOST, REGION, "
               "CARRIERID, POLIGONID, VISIBLE, USERID) values (1, 'admin', :H, 0, :RIGHTS, 0, 'NOPROG', "
               "'Администратор системы', "
               "'Администратор', 0, 0, 0, 1, 0) returning IND",
               {{"H", QString::fromLatin1(db::NoPasswordHash)}, {"RIGHTS", rightsOf(0)}});
        // 1 administrator, 9 named users and 2 operators for each of the 7 landfills give 24.
        int count = 1;
        user("operator27", 1, 0, QStringLiteral("Оператор Хабаровск"), 27, 0, 0);
        ++count;
        user("operator63", 1, 0, QStringLiteral("Оператор Самара"), 63, 0, 0);
        ++count;
        user("operator", 1, 0, QStringLiteral("Оператор всех регионов"), 0, 0, 0);
        ++count;
        // The filter lists the first two landfills, both Khabarovsk ones; ids 1 and 2 give "1,2".
        user("filter27", 1, 0, QStringLiteral("Оператор двух полигонов"), 27, 0, 0,
             QStringLiteral("%1,%2").arg(m_landfills[0].ind).arg(m_landfills[1].ind));
        ++count;
        // IND 6 runs the register's group jobs: only this user may renumber acts while printing them.
        user("group", 1, 0, QStringLiteral("Оператор групповых заданий"), 0, 0, 0);
        ++count;
        // Tied to the first carrier inserted, the first Khabarovsk one.
        user("carrier", 2, 0, QStringLiteral("Представитель ЭкоТранс"), 27, m_carriers[0].ind, 0);
        ++count;
        // These three differ from the others only in DEL: 2, 3 and 1.
        user("closed", 1, 2, QStringLiteral("Вход закрыт"), 27, 0, 0);
        ++count;
        user("virtual", 1, 3, QStringLiteral("Виртуальный пользователь"), 27, 0, 0);
        ++count;
        user("deleted", 1, 1, QStringLiteral("Удалённый"), 27, 0, 0);
        ++count;
        // The loop runs by reference so the operator ids stay on each landfill for acts' P_USERID.
        // The test landfill gets its two operators as well.
        for (Landfill& f : m_landfills) {
            for (int i = 0; i < 2; ++i) {
                const QString fio = any(kSurnames) + u' ' + any(kInitials) + any(kInitials);
                f.operators << user(QStringLiteral("pol%1_%2").arg(f.ind).arg(i + 1), 3, 0, fio, f.region, 0,
                                    f.ind);
                ++count;
            }
        }
        m_summary.users = count;
    }

    // The order of the waste types matters, because talons() picks m_fkko[0], [4], [2] and [1] by
    // position.
    void references() {
        struct F {
            const char* name;
            const char* code;
            int cls;
        };
        const F fkko[] = {
            {"Отходы из жилищ несортированные (исключая крупногабаритные)", "73111001724", 4},
            {"Отходы из жилищ крупногабаритные", "73111002215", 5},
            {"Мусор от офисных и бытовых помещений организаций несортированный", "73310001724", 4},
            {"Смет с территории предприятия малоопасный", "73339001714", 4},
            {"Отходы (мусор) от строительных и ремонтных работ", "89000001724", 4},
            {"Отходы упаковки из бумаги и картона незагрязнённые", "40518101605", 5},
            {"Лом бетонных изделий, отходы бетона в кусковой форме", "82220101215", 5},
            {"Отходы резиноасбестовых изделий незагрязнённые", "45570000000", 3},
            {"Шлак сварочный", "91910002204", 4},
            {"Осадок очистных сооружений дождевой канализации", "72110001394", 4},
        };
        for (const F& f : fkko)
            m_fkko << insert(
                "insert into FKKO (FNAME, CODFKKO, CLASSOP) values (:F, :C, :K) returning IND",
                {{"F", QString::fromUtf8(f.name)}, {"C", QString::fromLatin1(f.code)}, {"K", f.cls}});
        // Four sources per region, keyed by region. Acts look them up by their landfill's region,
        // which therefore has to be 27 or 63.
        for (int region : {27, 63}) {
            for (const char* s :
                 {"Многоквартирные дома", "Частный сектор", "Юридические лица", "Садовые товарищества"})
                m_sources[region] << insert(
                    "insert into GARBAGE_SOURCE (FNAME, REGION, DEL) values (:F, :R, 0) returning IND",
                    {{"F", QString::fromUtf8(s)}, {"R", region}});
        }
        // Monthly limits over the demo's months (up to this one) and closed periods.
        for (const Carrier& c : m_carriers) {
            // Only municipal carriers, including their sub-contractors, get limits. Each such
            // carrier and each non-test landfill of its region pair up with 50% chance and keep
            // one norm for every month.
            if (c.kind != 0) continue;
            for (const Landfill& f : m_landfills) {
                if (f.region != c.region || f.ind == 101 || !chance(0.5)) continue;
                const int norm = between(200, 2000);
                // With months = 3, back runs 2, 1, 0: two months ago, last month and this month. A
                // value of 0 or less still gives this month.
                for (int back = std::max(1, m_o.months) - 1; back >= 0; --back) {
                    const QDate month = m_o.today.addMonths(-back);
                    insert(
                        "insert into VES_LIMIT (CARRIER, POLIGON, FMONTH, FYEAR, VES_NORM) values (:C, "
                        ":P, :M, :Y, :N) returning IND",
                        {{"C", c.ind}, {"P", f.ind}, {"M", month.month()}, {"Y", month.year()}, {"N", norm}});
                }
            }
        }
        // The program's modules as the desktops install them: an administrator uploads new builds over them.
        for (const char* module : {"vorlan", "vorlan-cli"}) {
            // MDATA and F_CRC are filled from the same placeholder bytes, so the stored checksum
            // matches the stored data.
            const QByteArray placeholder = QByteArray("not uploaded yet: ") + module;
            insert("insert into UPDATE_PROGRAMM (NAMEMODUL, MDATA, F_CRC) values (:N, :D, :C) returning IND",
                   {{"N", QString::fromLatin1(module)},
                    {"D", placeholder},
                    {"C", qint64(crc32Of(placeholder))}});
        }
        // The closed period is one whole calendar month, months back from the current one. The
        // acts start at months − 1 back, so this is the month just before the earliest act.
        const QDate first(m_o.today.year(), m_o.today.month(), 1);
        for (const Landfill& f : m_landfills)
            insert("insert into CLOSEDPERIOD (POLIGON, BEGINDT, ENDDT) values (:P, :B, :E) returning IND",
                   {{"P", f.ind},
                    {"B", first.addMonths(-m_o.months)},
                    {"E", first.addMonths(-m_o.months + 1).addDays(-1)}});
    }

    // One letter, three zero-padded digits (7 becomes "007"), two letters and a region code.
    // Samara plates get 63 or 163 at random. Uniqueness is left to the caller.
    QString plate(int region) {
        return any(kPlateLetters) + QStringLiteral("%1").arg(between(1, 999), 3, 10, QChar(u'0')) +
               any(kPlateLetters) + any(kPlateLetters) +
               QString::number(region == 27 ? 27 : (chance(0.5) ? 63 : 163));
    }

    // Each carrier gets 3 to 6 vehicles on the non-test landfills of its region. There are three
    // of those per region, so every vehicle has one to three landfills.
    void vehicles() {
        QSet<QString> plates;
        for (const Carrier& c : m_carriers) {
            QList<int> own;
            for (const Landfill& f : m_landfills)
                if (f.region == c.region && f.ind != 101) own << f.ind;
            const int n = between(3, 6);
            for (int i = 0; i < n; ++i) {
                Vehicle v;
                v.carrier = c.ind;
                v.region = c.region;
                // A municipal vehicle gets tarif 0 with 80% chance and otherwise 0..3; an
                // industrial one always gets 4..7.
                v.tarif = c.kind == 0 ? (chance(0.8) ? 0 : pick(4)) : 4 + pick(4);
                // Redrawn until the plate is new among all vehicles generated so far.
                do
                    v.plate = plate(c.region);
                while (plates.contains(v.plate));
                plates.insert(v.plate);
                // Shuffling and then taking a prefix gives a random set of distinct landfills.
                std::shuffle(own.begin(), own.end(), m_rng);
                v.poligons = own.mid(0, between(1, std::min<int>(4, int(own.size()))));
                const QDate begin = m_o.today.addMonths(-between(6, 24));
                // In 70% of vehicles the mask is 0. Otherwise one of bits 1..16 is set, sometimes
                // together with 16; pick 2 plus the extra bit gives 4 | 16 = 20.
                const int mask = chance(0.3) ? (1 << pick(5)) | (chance(0.3) ? 16 : 0) : 0;
                v.ind =
                    insert("insert into REESTR_AVTO (CARRIER, POLIGON1, POLIGON2, POLIGON3, POLIGON4, "
                           "GOS_NOMER, RFID_ID, "
                           "BEGINFROM, ENDTO, DATERELEASE, SEND_TO_KESTRA, REGION, TARIF) values (:C, :P1, "
                           ":P2, :P3, :P4, "
                           ":G, :RF, :B, :E, :B, :K, :R, :T) returning IND",
                           {{"C", v.carrier},
                            {"P1", v.poligons.value(0)},
                            {"P2", v.poligons.size() > 1 ? QVariant(v.poligons[1]) : QVariant()},
                            {"P3", v.poligons.size() > 2 ? QVariant(v.poligons[2]) : QVariant()},
                            {"P4", v.poligons.size() > 3 ? QVariant(v.poligons[3]) : QVariant()},
                            {"G", v.plate},
                            {"RF", chance(0.7) ? QVariant(qint64(between(100000, 99999999))) : QVariant()},
                            {"B", begin},
                            {"E", begin.addMonths(365)},
                            {"K", mask},
                            {"R", v.region},
                            {"T", v.tarif}});
                // Slots beyond the vehicle's landfills stay 0.
                DemoOptions::Card card{v.ind, v.carrier, v.region, v.tarif, {0, 0, 0, 0}, v.plate};
                for (int k = 0; k < v.poligons.size(); ++k)
                    card.poligons[k] = v.poligons[k];
                // The code needs the new row's id, so it is written by a second statement after
                // the insert.
                v.code = m_o.cardCode ? m_o.cardCode(card) : QStringLiteral("RFID1DEMO%1").arg(v.ind);
                Query& q = statement("update REESTR_AVTO set QRCODE=:Q where IND=:IND");
                q.bind("Q", v.code);
                q.bind("IND", v.ind);
                q.execute();
                m_vehicles.append(v);
            }
        }
        m_summary.vehicles = int(m_vehicles.size());
    }

    // Renders a 320×240 JPEG (quality 70) with the text in a box. The hue is (variant * 37) mod
    // 360 and the camera label is variant mod 6 + 1, so variant 11 gives hue 47 and "Камера 6".
    QByteArray photo(const QString& text, int variant) {
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(QColor::fromHsv((variant * 37) % 360, 60, 200));
        QPainter p(&img);
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 22, QFont::Bold));
        p.drawRect(20, 90, 280, 60);
        p.drawText(QRect(20, 90, 280, 60), Qt::AlignCenter, text);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        p.drawText(QRect(0, 200, 320, 30), Qt::AlignCenter, QStringLiteral("Камера %1").arg(variant % 6 + 1));
        p.end();
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPEG", 70);
        return bytes;
    }

    void acts() {
        // With months = 3, acts fall between the first day of the month two before the current one
        // and 23:59:59 today.
        const QDate first = QDate(m_o.today.year(), m_o.today.month(), 1).addMonths(-(m_o.months - 1));
        const qint64 spanSecs = QDateTime(first, QTime(0, 0)).secsTo(QDateTime(m_o.today, QTime(23, 59, 59)));
        // Repeated entries weight the draw; three of ten -1 values means 30% of acts have no
        // GPS_STATUS.
        static const int gpsStates[] = {-1, -1, -1, 33, 33, 1, 2, 3, 0, 99};
        static const int dispatch[] = {0, 0, 0, 2, 4, 6, 16, 32, 48, 128, 256, 2 | 32, 16 | 256, 384};
        static const int options[] = {0, 0, 0, 0, 4, 8, 16, 12, 20, 512, 516, 24, 28};
        QList<QByteArray> photos;
        // Twelve photos cycle over the vehicles' plates, which needs at least one vehicle.
        for (int i = 0; i < 12; ++i)
            photos << photo(m_vehicles[i % m_vehicles.size()].plate, i);
        // Act numbers count per landfill, so each landfill's AKT_NUM runs 000001, 000002 and so
        // on.
        QHash<int, int> actNumber;
        // Ids of acts from landfill systems, which later acts may copy.
        QList<qint64> landfillActs;

        // The column list is joined twice: with columns X and Y the text becomes "(X,Y) values
        // (:X,:Y)".
        Query& ins = statement(
            QStringLiteral("insert into SCAN_DATA (%1) values (:%2) returning IND")
                .arg(acts::ActAllColumns().join(u','), acts::ActAllColumns().join(QStringLiteral(",:"))));
        Query& gate = statement(
            "insert into AVTO_LOG (GOS_NOMER, IN_DATETIME, IN_MASSA, OUT_DATETIME, OUT_MASSA, AKT_ID, "
            "FOTO1, FOTO2, FOTO3, POLIGON, REGION) values (:G, :TI, :MI, :TO, :MO, :A, :F1, :F2, :F3, :P, "
            ":R)");
        const QList<Landfill*> testFill = {&m_landfills.last()};
        for (int i = 0; i < m_o.acts; ++i) {
            const Vehicle& v = m_vehicles[pick(int(m_vehicles.size()))];
            Landfill* f = nullptr;
            // Act landfills: 1% of acts go to the test landfill and the rest to one of the
            // vehicle's own landfills. The loop below always finds the landfill, because both
            // kinds of id are in m_landfills.
            const int landfillId = chance(0.01) ? 101 : v.poligons[pick(int(v.poligons.size()))];
            for (Landfill& l : m_landfills)
                if (l.ind == landfillId) f = &l;
            const QDateTime when = QDateTime(first, QTime(0, 0))
                                       .addSecs(std::uniform_int_distribution<qint64>(0, spanSecs)(m_rng));
            const int tara = between(5000, 12000);
            // The net weight is always between 500 and 18000.
            const int brutto = tara + between(500, 18000);
            const int number = ++actNumber[f->ind];
            // The roll picks the source. 0–7 (8%) is hand entry, keyed by time and loop index.
            // 8–13 (6%) is scanned, with a second key part of "3", the six-digit number and
            // ddMMyyyyhhmm. 14–16 (3%) is a copy, whose INFAFROM is an earlier landfill act's id,
            // but only once such an act exists. Everything else comes from the landfill system and
            // is keyed by the vehicle code.
            const int roll = pick(100);
            // Source: mostly landfill systems; some hand-entered, scanned, copies.
            int infafrom = 0;
            QVariant key = v.code, part2;
            if (roll < 8) {
                infafrom = 1;
                key = when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(".%1").arg(i);
                part2 = QString("");
            } else if (roll < 14) {
                infafrom = 2;
                part2 = QStringLiteral("3%1%2")
                            .arg(number, 6, 10, QChar(u'0'))
                            .arg(when.toString(QStringLiteral("ddMMyyyyhhmm")));
            } else if (roll < 17 && !landfillActs.isEmpty()) {
                infafrom = int(landfillActs[pick(int(landfillActs.size()))]);
            }
            // An INFAFROM above 100 is read as a copied act, which gets OPTIONS 32 and, below, a
            // copy note in INFO.
            const int opts = infafrom > 100 ? 32 : options[pick(int(std::size(options)))];
            const int gps = gpsStates[pick(int(std::size(gpsStates)))];
            // 80% of acts carry a talon number from 000001 to 000040; the rest carry "000000".
            const QString talonNo = chance(0.8) ? QStringLiteral("%1").arg(between(1, 40), 6, 10, QChar(u'0'))
                                                : QStringLiteral("000000");
            const QList<int>& sources = m_sources[f->region];
            acts::ActRecord r;
            r.DATAKEY = key.toString();
            r.KEY_PART2 = part2.toString();
            r.KEY_GUID = QStringLiteral("%1-%2").arg(f->ind).arg(i);
            r.CARD_ID = v.ind;
            r.FDATETIME = when;
            r.IN_DATETIME = when.addSecs(-between(300, 1800));
            r.FIO = any(kSurnames) + u' ' + any(kInitials) + any(kInitials);
            r.GOS_NOMER = v.plate;
            r.BRUTTO = brutto;
            r.TARA = tara;
            if (chance(0.3)) r.VOLUME = between(10, 400) / 10.0;
            if (chance(0.3)) r.COMPACTING = between(10, 40) / 10.0;
            r.AVG_VES = chance(0.05) ? between(3000, 9000) : 0;
            r.AKT_NUM = QStringLiteral("%1").arg(number, 6, 10, QChar(u'0'));
            r.TALON = talonNo;
            r.CARRIER = v.carrier;
            r.POLIGON = f->ind;
            r.UR_NAME_ID = f->reg;
            r.REGION = f->region;
            r.TARIF = v.tarif;
            if (chance(0.6)) r.GARBAGE_SOURCE = any(sources);
            r.OPTIONS = opts;
            r.INFO = infafrom > 100
                         ? QStringLiteral("Скопировано admin ") + when.toString("dd.MM.yyyy hh:mm")
                         : (chance(0.1) ? QStringLiteral("Проверено оператором") : QStringLiteral(""));
            r.POLIGON_COMMENT = chance(0.05) ? QStringLiteral("Перегруз") : QStringLiteral("");
            r.INFAFROM = infafrom;
            // Left unset for the -1 entries.
            if (gps >= 0) r.GPS_STATUS = gps;
            // Dispatch flags are only set outside Khabarovsk.
            r.SEND_TO_KESTRA =
                f->region == refdata::RegionKhabarovsk ? 0 : dispatch[pick(int(std::size(dispatch)))];
            r.IS_SORT = chance(0.2) ? 1 : 0;
            r.VER = QStringLiteral("2.%1.%2").arg(between(1, 9)).arg(between(0, 30));
            r.VESY_ID = any(f->scales);
            r.P_USERID = any(f->operators);
            // Acts not from a landfill system are attributed to user 1, the administrator.
            r.USERID = infafrom == 0 ? 0 : 1;
            r.DEL = chance(0.02) ? 1 : 0;
            // Every column is rebound for each act, so nothing carries over from the previous act
            // on the reused query.
            for (const auto& [name, value] : acts::ActParams(r, acts::ActAllColumns()))
                ins.bind(name, value);
            ins.execute();
            // Steps to the RETURNING row that holds the new id.
            ins.next();
            const qint64 act = ins.value(0).toLongLong();
            // The copy pool stops growing at 1000 ids.
            if (infafrom == 0 && landfillActs.size() < 1000) landfillActs << act;
            ++m_summary.acts;

            // A gate row goes with every photoEvery-th act; with 10 that is acts 0, 10, 20 and so
            // on. A value of 0 or less writes none.
            if (m_o.photoEvery > 0 && i % m_o.photoEvery == 0) {
                gate.bind("G", v.plate);
                gate.bind("TI", when.addSecs(-900));
                gate.bind("MI", brutto);
                gate.bind("TO", when);
                gate.bind("MO", tara);
                gate.bind("A", chance(0.9) ? QVariant(act) : QVariant());
                gate.bind("F1", photos[i % photos.size()]);
                gate.bind("F2", chance(0.5) ? QVariant(photos[(i + 5) % photos.size()]) : QVariant());
                gate.bind("F3", QVariant());
                gate.bind("P", f->ind);
                gate.bind("R", f->region);
                gate.execute();
                ++m_summary.gateRows;
            }
            // Commits every 5000 acts; with 12000 acts that is after 5000 and 10000, and the rest
            // goes in the final commit below.
            if (i % 5000 == 4999) {
                m_tx.commit();
                step(QStringLiteral("Акты"), i + 1, m_o.acts);
            }
        }
        // A few gate rows without an act and without photos.
        for (int i = 0; i < 5; ++i) {
            const Vehicle& v = m_vehicles[pick(int(m_vehicles.size()))];
            gate.bind("G", v.plate);
            // Entries start at 8:00, 8:05 and so on up to 8:20 today. They have no exit, so they
            // stay open.
            gate.bind("TI", QDateTime(m_o.today, QTime(8, i * 5)));
            gate.bind("MI", 15000);
            gate.bind("TO", QVariant());
            gate.bind("MO", QVariant());
            gate.bind("A", QVariant());
            gate.bind("F1", QVariant());
            gate.bind("F2", QVariant());
            gate.bind("F3", QVariant());
            gate.bind("P", v.poligons.first());
            gate.bind("R", v.region);
            gate.execute();
            ++m_summary.gateRows;
        }
        m_tx.commit();
        step(QStringLiteral("Акты"), m_o.acts, m_o.acts);
    }

    // Cases for the legitimacy report, chosen by id so that the random data stays as it is: cards that
    // ended ten days ago or began five days ago, gate-log rows without photos or with a short stay.
    void legitimacyCases() {
        // Rows are chosen by their id digits, so no random draw is used and the rest of the data
        // does not shift.
        Query& ended = statement("update REESTR_AVTO set ENDTO = :D where mod(IND, 10) = 3");
        ended.bind("D", m_o.today.addDays(-10));
        ended.execute();
        Query& begun = statement("update REESTR_AVTO set BEGINFROM = :D where mod(IND, 10) = 7");
        begun.bind("D", m_o.today.addDays(-5));
        begun.execute();
        statement("update AVTO_LOG set FOTO1 = null, FOTO2 = null, FOTO3 = null where mod(IND, 4) = 1")
            .execute();
        // mod(IND, 5) ranges over 0..4, so the stay lasts 2 to 6 minutes. Row 12 is chosen because
        // 12 mod 3 = 0, and 12 mod 5 = 2 gives 4 minutes.
        statement("update AVTO_LOG set IN_DATETIME = dateadd(-(2 + mod(IND, 5)) minute to OUT_DATETIME) "
                  "where OUT_DATETIME is not null and mod(IND, 3) = 0")
            .execute();
        m_tx.commit();
    }

    // Issued talons of the last two months: municipal ranges with gaps (several ranges per group),
    // industrial talons numbered per landfill, region and year with their waste types. Some acts of
    // the scanned kind are re-pointed to a talon's code, so the range detail shows talons used by code
    // as well as by number.
    void talons() {
        // Talons are issued for last month and this one, each running from the first day to the
        // last.
        const QDate month(m_o.today.year(), m_o.today.month(), 1);
        Query& q = statement("insert into TALONS (DATAKEY, FDATE, FDATE_END, CARRIER, POLIGON, TALON, NOMER, "
                             "USERID, REGION, TARIF, FKKO_LIST, PRINTDATE) "
                             "values (:K, :F, :E, :C, :P, :T, :N, 1, :R, :TF, :FK, :PD)");
        // Takes the earliest scanned, undeleted act of the carrier and landfill in the period.
        // Acts whose DATAKEY starts with 'TALON' are passed over.
        Query& scanned = statement(
            "update SCAN_DATA set DATAKEY=:K, TALON=:T where IND=(select first 1 IND from SCAN_DATA where "
            "CARRIER=:C and POLIGON=:P and FDATETIME>=:F and FDATETIME<:E and INFAFROM=2 and DEL=0 and "
            "DATAKEY not starting with 'TALON' order by IND)");
        // The numbering runs on across months and carriers. Two industrial carriers at one
        // landfill in the same year get 1–3 and then 4–6.
        QHash<QString, int> promNumbers; // landfill/region/year -> last number
        const QList<int> fkko = {m_fkko[0], m_fkko[4], m_fkko[2], m_fkko[1]};
        for (const QDate& from : {month.addMonths(-1), month}) {
            const QDate to = from.addMonths(1).addDays(-1);
            for (const Carrier& c : m_carriers) {
                for (const Landfill& f : m_landfills) {
                    // Each carrier and each non-test landfill of its region pair up with 40%
                    // chance per month.
                    if (f.region != c.region || f.ind == 101 || !chance(0.4)) continue;
                    const bool industrial = c.kind != 0;
                    const int tarif = industrial ? 7 : 0;
                    QList<int> numbers;
                    QList<int> types;
                    if (industrial) {
                        int& last =
                            promNumbers[QStringLiteral("%1/%2/%3").arg(f.ind).arg(c.region).arg(to.year())];
                        for (int k = 0; k < 3; ++k)
                            numbers << ++last;
                        // An industrial talon lists a prefix of one to four of these waste types.
                        types = fkko.mid(0, 1 + pick(int(fkko.size())));
                    } else {
                        // Leaving out 8 and 14 gives the ranges 1–7, 9–13 and 15–20, which is 18
                        // talons.
                        for (int n = 1; n <= 20; ++n)
                            if (n != 8 && n != 14) numbers << n; // gaps: three ranges
                    }
                    for (int n : numbers) {
                        const QString number = QStringLiteral("%1").arg(n, 6, 10, QChar(u'0'));
                        DemoOptions::Talon t{c.ind, f.ind, c.region, tarif, from, to, number, types};
                        const QString code = m_o.talonCode ? m_o.talonCode(t)
                                                           : QStringLiteral("TALON1DEMO-%1-%2-%3-%4")
                                                                 .arg(c.ind)
                                                                 .arg(f.ind)
                                                                 .arg(from.toString("yyyyMM"))
                                                                 .arg(n);
                        q.bind("K", code);
                        q.bind("F", from);
                        q.bind("E", to);
                        q.bind("C", c.ind);
                        q.bind("P", f.ind);
                        q.bind("T", number);
                        q.bind("N", n);
                        q.bind("R", c.region);
                        q.bind("TF", tarif);
                        // The list is built as "a,b," with a trailing comma. Municipal talons
                        // store null instead.
                        QString list;
                        for (int type : types)
                            list += QString::number(type) + u',';
                        q.bind("FK", industrial ? QVariant(list) : QVariant());
                        // Printed three days before the period starts, at 10:00.
                        q.bind("PD", QDateTime(from.addDays(-3), QTime(10, 0)));
                        q.execute();
                        ++m_summary.talons;
                        // Talons 2 and 5 of each municipal range are each given one scanned act.
                        // The end bound is midnight after the last day, so acts on that day still
                        // count.
                        if (!industrial && (n == 2 || n == 5)) {
                            scanned.bind("K", code);
                            scanned.bind("T", number);
                            scanned.bind("C", c.ind);
                            scanned.bind("P", f.ind);
                            scanned.bind("F", QDateTime(from, QTime(0, 0)));
                            scanned.bind("E", QDateTime(to.addDays(1), QTime(0, 0)));
                            scanned.execute();
                        }
                    }
                }
            }
        }
        m_tx.commit();
    }

    Database& m_db;
    const DemoOptions& m_o;
    // Seeded once. Every draw in every step comes from this generator in call order.
    std::mt19937 m_rng;
    // Declared before m_statements, so the cached queries are destroyed before the transaction
    // they run in.
    Transaction m_tx;
    std::map<QString, std::unique_ptr<Query>> m_statements;
    QList<Landfill> m_landfills;
    QList<Carrier> m_carriers;
    QList<Vehicle> m_vehicles;
    QList<int> m_fkko;
    // Garbage-source ids by region, four per region.
    QHash<int, QList<int>> m_sources;
    DemoSummary m_summary;
};

} // namespace

// A fresh Generator runs once per call and is discarded along with its cached statements.
DemoSummary createDemoData(Database& db, const DemoOptions& options) {
    return Generator(db, options).run();
}

} // namespace vorlan::demo

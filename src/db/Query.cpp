/*
 * Runs one SQL statement through the Firebird interfaces, on a Database's attachment and within a
 * Transaction. setSql parses the named parameters and bind stores values by upper-case name.
 * execute prepares the statement lazily, reusing it while the text and the database generation
 * stay the same. It then describes and encodes the inputs by the bound values' own types, and
 * either opens a cursor for a select or executes and captures the one returned row. next and
 * nextPacked walk the rows through a RowCodec built from the output layout. close releases the
 * cursor and commits in auto-commit mode. The free functions at the end read typed optional values
 * from decoded QVariants, with null giving nullopt.
 */
#include "db/Query.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/FbClient.h"
#include "db/RowCodec.h"
#include "db/Transaction.h"
#include "db/ValueTypes.h"

#include <cstring>
#include <ibase.h>
#include <vector>

namespace vorlan::db {

using namespace Firebird;

namespace {

// Character set ids for input text: OCTETS for byte arrays, UTF8 for strings.
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUtf8 = 4;
// The longest VARCHAR input in bytes; a longer value is refused unless the server expects a blob.
constexpr int kMaxVarying = 32765;
constexpr qint64 kJulianOfIscDayZero = 2400001; // ISC dates count days from 17.11.1858

ISC_DATE dateToIsc(const QDate& d) {
    // QDate counts Julian days, so subtracting the Julian number of ISC day zero gives the ISC day
    // count.
    return ISC_DATE(d.toJulianDay() - kJulianOfIscDayZero);
}
ISC_TIME timeToIsc(const QTime& t) {
    // ISC time counts units of 1/10000 second, hence milliseconds times 10: 00:00:01.5 gives
    // 15000.
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

// Describes each input by the bound value's own type (the server converts it to the column's type)
// and returns the texts and bytes of the inputs, encoded.
std::vector<QByteArray> describeInputs(FbStatus& st, IMessageMetadata* inMeta, IMetadataBuilder* builder,
                                       const QList<QVariant>& values, const QStringList& names) {
    const unsigned count = unsigned(values.size());
    std::vector<QByteArray> texts(count);
    for (unsigned i = 0; i < count; ++i) {
        const QVariant& v = values[int(i)];
        // Masks off the nullable bit so the type compares against the plain SQL_* codes.
        const unsigned serverType = inMeta->getType(&st, i) & ~1u;
        // A null input keeps the type the server described; only its null flag is set later.
        if (v.isNull() || !v.isValid()) continue;
        const int id = v.metaType().id();
        auto setType = [&](unsigned type, unsigned length, int scale = 0) {
            builder->setType(&st, i, type);
            builder->setLength(&st, i, length);
            builder->setScale(&st, i, scale);
        };
        if (v.metaType() == QMetaType::fromType<Numeric>()) {
            // A Numeric goes as INT64 with its own scale, so the server receives the exact scaled
            // integer.
            setType(SQL_INT64, 8, v.value<Numeric>().scale);
        } else if (id == QMetaType::Bool) {
            setType(SQL_BOOLEAN, 1);
        } else if (isIntegerType(id)) {
            setType(SQL_INT64, 8);
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            setType(SQL_DOUBLE, 8);
        } else if (id == QMetaType::QDate) {
            setType(SQL_TYPE_DATE, 4);
        } else if (id == QMetaType::QTime) {
            setType(SQL_TYPE_TIME, 4);
        } else if (id == QMetaType::QDateTime) {
            setType(SQL_TIMESTAMP, 8);
        } else {
            const bool bytes = id == QMetaType::QByteArray;
            texts[i] = bytes ? v.toByteArray() : v.toString().toUtf8();
            // Text goes as a blob only when the server expects one, keeping the subtype it asked
            // for.
            if (serverType == SQL_BLOB) {
                setType(SQL_BLOB, 8);
                builder->setSubType(&st, i, inMeta->getSubType(&st, i));
            } else {
                // The limit is checked on the encoded bytes, so a string of fewer than 32765
                // characters can still exceed it.
                if (texts[i].size() > kMaxVarying)
                    throw DbError(
                        QStringLiteral("Значение параметра :%1 слишком длинное").arg(names[int(i)]));
                // Length at least 1, so an empty string still gives a valid VARYING description.
                setType(SQL_VARYING, unsigned(std::max<qsizetype>(texts[i].size(), 1)));
                builder->setCharSet(&st, i, bytes ? kCharsetOctets : kCharsetUtf8);
            }
        }
    }
    return texts;
}

// The input message: each value at its offset with its null flag; blobs are created in the transaction.
std::vector<unsigned char> encodeInputs(FbStatus& st, IMessageMetadata* msg, const QList<QVariant>& values,
                                        const std::vector<QByteArray>& texts, IAttachment* att,
                                        ITransaction* tra) {
    const unsigned count = unsigned(values.size());
    // Zero-filled, so unused bytes between fields have defined content.
    std::vector<unsigned char> inBuf(msg->getMessageLength(&st), 0);
    for (unsigned i = 0; i < count; ++i) {
        const QVariant& v = values[int(i)];
        unsigned char* p = inBuf.data() + msg->getOffset(&st, i);
        // Firebird messages use -1 in this flag for null and 0 for a value.
        auto* nullFlag = reinterpret_cast<short*>(inBuf.data() + msg->getNullOffset(&st, i));
        if (v.isNull() || !v.isValid()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        // The type comes from the built message, so it matches what describeInputs chose for this
        // value.
        const unsigned type = msg->getType(&st, i) & ~1u;
        switch (type) {
        case SQL_INT64: {
            const qint64 x =
                v.metaType() == QMetaType::fromType<Numeric>() ? v.value<Numeric>().value : v.toLongLong();
            std::memcpy(p, &x, 8);
            break;
        }
        case SQL_BOOLEAN:
            *p = v.toBool() ? 1 : 0;
            break;
        case SQL_DOUBLE: {
            const double x = v.toDouble();
            std::memcpy(p, &x, 8);
            break;
        }
        case SQL_TYPE_DATE: {
            const ISC_DATE x = dateToIsc(v.toDate());
            std::memcpy(p, &x, 4);
            break;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME x = timeToIsc(v.toTime());
            std::memcpy(p, &x, 4);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            const ISC_TIMESTAMP x{dateToIsc(dt.date()), timeToIsc(dt.time())};
            std::memcpy(p, &x, 8);
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id{};
            // The blob is created in the statement's transaction and written in segments of at
            // most 32768 bytes. The message carries only its id.
            IBlob* blob = att->createBlob(&st, tra, &id, 0, nullptr);
            const QByteArray& data = texts[i];
            for (qsizetype pos = 0; pos < data.size(); pos += 32768) {
                const unsigned len = unsigned(std::min<qsizetype>(32768, data.size() - pos));
                blob->putSegment(&st, len, data.constData() + pos);
            }
            blob->close(&st);
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_VARYING: {
            const QByteArray& data = texts[i];
            // The length fits in unsigned short because describeInputs refused texts longer than
            // kMaxVarying.
            const unsigned short len = static_cast<unsigned short>(data.size());
            std::memcpy(p, &len, 2);
            std::memcpy(p + 2, data.constData(), len);
            break;
        }
        // describeInputs gives a non-null value only the types handled above.
        default:
            break;
        }
    }
    return inBuf;
}

} // namespace

// Holds the Firebird handles of the prepared statement and its cursor, the output layout and
// buffer, and the generation of the connection they were made on.
struct Query::Impl {
    IStatement* stmt = nullptr;
    IMessageMetadata* outMeta = nullptr;
    IResultSet* cursor = nullptr;
    std::vector<unsigned char> outBuf;
    std::vector<ColumnLayout> out;
    std::shared_ptr<const RowCodec> codec;
    std::unique_ptr<FbStatus> fetchStatus; // reused by every fetch of the cursor
    quint64 generation = 0;
    // The statement type reported by the server, read by isSelect.
    unsigned type = 0;
    QString preparedText;

    // When alive, the handles are closed or freed on the server. Otherwise, when the connection is
    // gone or replaced, they are only released locally. A failing close still releases the handle.
    void releaseAll(bool alive) {
        FbStatus st;
        if (cursor) {
            try {
                if (alive)
                    cursor->close(&st);
                else
                    cursor->release();
            } catch (const FbException&) {
                cursor->release();
            }
            cursor = nullptr;
        }
        if (outMeta) outMeta->release();
        outMeta = nullptr;
        if (stmt) {
            try {
                if (alive)
                    stmt->free(&st);
                else
                    stmt->release();
            } catch (const FbException&) {
                stmt->release();
            }
            stmt = nullptr;
        }
    }
};

Query::Query(Database& db, Transaction& tx, const QString& sql)
    : m_db(db), m_tx(tx), m_d(std::make_unique<Impl>()) {
    setSql(sql);
}

Query::~Query() {
    try {
        // Handles are closed on the server only when they belong to the current, open connection.
        // Errors are swallowed because a destructor must not throw.
        m_d->releaseAll(m_d->generation == m_db.generation() && m_db.isOpen());
    } catch (...) {
    }
}

void Query::setStatement(const Statement& statement) {
    setSql(statement.sql);
    clearBindings();
    for (const auto& [name, value] : statement.params)
        bind(name, value);
}

void Query::setSql(const QString& sql) {
    // The same non-empty text keeps the prepared statement. Other text closes any cursor and
    // resets the field information. Bound values are kept in both cases.
    if (sql == m_sql && !m_sql.isEmpty()) return;
    close();
    m_sql = sql;
    // With parsing off, the text goes to the server unchanged and takes no named parameters.
    m_parsed = m_parseParams ? parseNamedParams(sql) : ParsedSql{sql, {}, false, -1};
    m_fields.clear();
    m_fieldIndex.clear();
    m_row.clear();
}

void Query::setParamParsing(bool on) {
    if (on == m_parseParams) return;
    m_parseParams = on;
    const QString sql = m_sql;
    // Clearing m_sql defeats the same-text shortcut in setSql, so the text is parsed again under
    // the new setting.
    m_sql.clear();
    setSql(sql);
}

QStringList Query::paramNames() const {
    QStringList names;
    // A plain statement may repeat a name in order; each name is listed once.
    for (const QString& n : m_parsed.order)
        if (!names.contains(n)) names.append(n);
    return names;
}

bool Query::hasParam(const QString& name) const {
    return m_parsed.order.contains(name.toUpper());
}

void Query::bind(const QString& name, const QVariant& value) {
    const QString key = name.toUpper();
    // Binding a name the statement does not use throws.
    if (!m_parsed.order.contains(key)) throw DbError(QStringLiteral("В запросе нет параметра :%1").arg(name));
    m_values.insert(key, value);
}

void Query::clearBindings() {
    m_values.clear();
}

bool Query::isSelect() const {
    return m_d->type == isc_info_sql_stmt_select || m_d->type == isc_info_sql_stmt_select_for_upd;
}

void Query::prepare() {
    QList<QVariant> blockValues;
    // A block's input types come from the bound values, so its final text is rebuilt on every
    // prepare.
    if (m_parsed.executeBlock)
        for (const QString& n : m_parsed.order)
            blockValues.append(m_values.value(n));
    const QString text = m_parsed.executeBlock ? m_parsed.withBlockInputs(blockValues) : m_parsed.text;
    if (text.trimmed().isEmpty()) throw DbError(QStringLiteral("Пустой текст запроса"));
    // The statement is reused while the text and the generation match. Binding a block input first
    // to an integer and then to a string changes its declared type and forces a new prepare.
    if (m_d->stmt && m_d->preparedText == text && m_d->generation == m_db.generation()) return;
    // Old handles are freed on the server only if they belong to the current connection.
    m_d->releaseAll(m_d->generation == m_db.generation());

    FbStatus st;
    ITransaction* tra = m_tx.handle();
    // Prepared in SQL dialect 3, with metadata fetched together with the prepare.
    m_d->stmt = m_db.attachment()->prepare(&st, tra, 0, text.toUtf8().constData(), 3,
                                           IStatement::PREPARE_PREFETCH_METADATA);
    m_d->generation = m_db.generation();
    m_d->preparedText = text;
    m_d->type = m_d->stmt->getType(&st);
    m_d->outMeta = m_d->stmt->getOutputMetadata(&st);
    const unsigned count = m_d->outMeta->getCount(&st);
    m_d->out.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    for (unsigned i = 0; i < count; ++i) {
        // The nullable bit is masked off here as it is for inputs.
        ColumnLayout c{m_d->outMeta->getOffset(&st, i),      m_d->outMeta->getNullOffset(&st, i),
                       m_d->outMeta->getType(&st, i) & ~1u,  m_d->outMeta->getLength(&st, i),
                       m_d->outMeta->getScale(&st, i),       m_d->outMeta->getSubType(&st, i),
                       int(m_d->outMeta->getCharSet(&st, i))};
        m_d->out.push_back(c);
        FieldInfo f;
        f.name = QString::fromUtf8(m_d->outMeta->getAlias(&st, i));
        f.relation = QString::fromUtf8(m_d->outMeta->getRelation(&st, i));
        f.origin = QString::fromUtf8(m_d->outMeta->getField(&st, i));
        f.sqlType = int(c.type);
        f.scale = c.scale;
        f.subType = c.subType;
        f.length = int(c.length);
        // Fields are looked up by upper-case alias; with duplicate aliases the later column wins.
        m_fieldIndex.insert(f.name.toUpper(), int(i));
        m_fields.append(f);
    }
    // The output buffer and the codec are rebuilt for each prepare from this layout.
    m_d->outBuf.assign(m_d->outMeta->getMessageLength(&st), 0);
    m_d->codec = std::make_shared<const RowCodec>(m_d->out);
}

void Query::execute() {
    // Closing any open cursor first also commits in auto-commit mode.
    close();
    m_db.call([&] {
        prepare();
        FbStatus st;
        ITransaction* tra = m_tx.handle();
        IAttachment* att = m_db.attachment();
        IMessageMetadata* inMeta = m_d->stmt->getInputMetadata(&st);
        struct ReleaseMeta {
            IMessageMetadata* m;
            ~ReleaseMeta() {
                if (m) m->release();
            }
        } inGuard{inMeta}, msgGuard{nullptr};
        const unsigned count = inMeta->getCount(&st);
        // The server's count of "?" must equal the parser's. A "?" written directly in the text,
        // for example, adds a server input that has no name.
        if (count != unsigned(m_parsed.order.size()))
            throw DbError(QStringLiteral("Число параметров запроса (%1) не совпадает с разобранным (%2)")
                              .arg(count)
                              .arg(m_parsed.order.size()));

        // Describe each input by the bound value's own type; the server converts to the column's.
        IMetadataBuilder* builder = inMeta->getBuilder(&st);
        struct ReleaseBuilder {
            IMetadataBuilder* b;
            ~ReleaseBuilder() { b->release(); }
        } builderGuard{builder};
        QList<QVariant> values;
        for (unsigned i = 0; i < count; ++i)
            values.append(m_values[m_parsed.order[int(i)]]);
        const std::vector<QByteArray> texts = describeInputs(st, inMeta, builder, values, m_parsed.order);
        IMessageMetadata* msg = builder->getMetadata(&st);
        msgGuard.m = msg;
        std::vector<unsigned char> inBuf = encodeInputs(st, msg, values, texts, att, tra);

        if (isSelect()) {
            // A select only opens the cursor; no row is fetched yet and rows affected is 0.
            m_d->cursor = m_d->stmt->openCursor(&st, tra, msg, inBuf.data(), m_d->outMeta, 0);
            m_cursorOpen = true;
            m_rowsAffected = 0;
            return;
        }
        // A non-select with outputs, such as one with RETURNING, fills outBuf with its single row,
        // which next() hands out once.
        if (!m_d->out.empty()) {
            m_d->stmt->execute(&st, tra, msg, inBuf.data(), m_d->outMeta, m_d->outBuf.data());
            m_pendingRow = true;
        } else {
            m_d->stmt->execute(&st, tra, msg, inBuf.data(), nullptr, nullptr);
        }
        m_rowsAffected = int(m_d->stmt->getAffectedRecords(&st));
    });
    // The returned row is decoded at once, so value() works right after execute().
    if (m_pendingRow) decodeRow();
    // A select commits later, when its cursor is closed.
    if (!isSelect()) finishAutoCommit();
}

RowCodec::BlobReader Query::blobReader() {
    // Reads a whole blob by its id in the query's transaction, in segments of up to 32768 bytes.
    return [this](const unsigned char* idBytes) {
        ISC_QUAD id;
        std::memcpy(&id, idBytes, sizeof id);
        QByteArray data;
        m_db.call([&] {
            FbStatus st;
            IBlob* blob = m_db.attachment()->openBlob(&st, m_tx.handle(), &id, 0, nullptr);
            char chunk[32768];
            for (;;) {
                unsigned got = 0;
                const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
                // Partial segments are appended like full ones; only RESULT_NO_DATA ends the loop.
                if (r == IStatus::RESULT_NO_DATA) break;
                data.append(chunk, int(got));
            }
            blob->close(&st);
        });
        return data;
    };
}

void Query::decodeRow() {
    const auto readBlob = blobReader();
    m_row.resize(int(m_d->out.size()));
    for (int i = 0; i < int(m_d->out.size()); ++i)
        m_row[i] = m_d->codec->decode(m_d->outBuf.data(), i, readBlob);
}

bool Query::fetch() {
    if (!m_cursorOpen) return false;
    // One status object is made on the first fetch and reused for the cursor's life.
    if (!m_d->fetchStatus) m_d->fetchStatus = std::make_unique<FbStatus>();
    const bool got = m_db.call(
        [&] { return m_d->cursor->fetchNext(&*m_d->fetchStatus, m_d->outBuf.data()) == IStatus::RESULT_OK; });
    // At the end of the data the cursor is closed, which commits in auto-commit mode.
    if (!got) close();
    return got;
}

bool Query::nextPacked(QByteArray& packed) {
    // The row returned by a non-select execute comes first, and only once.
    if (m_pendingRow) {
        m_pendingRow = false;
        packed = m_d->codec->pack(m_d->outBuf.data(), blobReader());
        return true;
    }
    if (!fetch()) return false;
    packed = m_d->codec->pack(m_d->outBuf.data(), blobReader());
    return true;
}

std::shared_ptr<const RowCodec> Query::codec() const {
    return m_d->codec;
}

bool Query::next() {
    if (m_pendingRow) {
        m_pendingRow = false;
        return true;
    }
    if (!fetch()) return false;
    decodeRow();
    return true;
}

void Query::close() {
    // Drops any pending returned row even when no cursor is open.
    m_pendingRow = false;
    if (!m_cursorOpen) return;
    m_cursorOpen = false;
    // Cursors from an older connection are only released locally.
    const bool alive = m_d->generation == m_db.generation();
    if (m_d->cursor) {
        FbStatus st;
        try {
            if (alive)
                m_d->cursor->close(&st);
            else
                m_d->cursor->release();
        } catch (const FbException&) {
            m_d->cursor->release();
        }
        m_d->cursor = nullptr;
    }
    // Commits only after an open cursor, so a second close commits nothing.
    finishAutoCommit();
}

void Query::finishAutoCommit() {
    if (m_autoCommit) m_tx.commit();
}

int Query::fieldIndex(const QString& name) const {
    return m_fieldIndex.value(name.toUpper(), -1);
}

QVariant Query::value(int index) const {
    return index >= 0 && index < m_row.size() ? m_row[index] : QVariant();
}

QVariant Query::value(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(QStringLiteral("В результате запроса нет поля %1").arg(name));
    return value(i);
}

QList<QVariant> Query::takeRow() {
    // Moves the row out, leaving m_row empty until the next row is decoded.
    return std::move(m_row);
}

QVariant Query::scalar() {
    execute();
    // Only the first column of the first row is read; with no row the result is an invalid
    // QVariant.
    QVariant v = next() ? value(0) : QVariant();
    close();
    return v;
}

// ---- typed reads

std::optional<qint32> toInt32(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    // A Numeric is rounded to the nearest integer through double, so {12500, -3} gives 13.
    if (v.metaType() == QMetaType::fromType<Numeric>())
        return qint32(qRound64(v.value<Numeric>().toDouble()));
    return v.toInt();
}
std::optional<qint64> toInt64(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Numeric>()) return qRound64(v.value<Numeric>().toDouble());
    return v.toLongLong();
}
std::optional<double> toDouble(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Numeric>()) return v.value<Numeric>().toDouble();
    return v.toDouble();
}
std::optional<Numeric> toNumeric(const QVariant& v, int scale) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Numeric>()) return v.value<Numeric>().rescaled(scale);
    // Integers start exact at scale 0 and are then rescaled: 7 at scale -2 gives {700, -2}.
    if (isIntegerType(v.metaType().id())) return Numeric{v.toLongLong(), 0}.rescaled(scale);
    // Other values are parsed from their text at the target scale; text that does not parse gives
    // {0, 0}.
    return Numeric::fromString(v.toString(), scale);
}
std::optional<QString> toText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Numeric>()) return v.value<Numeric>().toString();
    return v.toString();
}
std::optional<QDate> toDate(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toDate();
}
std::optional<QTime> toTime(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toTime();
}
std::optional<QDateTime> toTimestamp(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    // A date alone becomes midnight of that day.
    if (v.metaType().id() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}
std::optional<QByteArray> toBytes(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    // A string gives its UTF-8 bytes.
    if (v.metaType().id() == QMetaType::QString) return v.toString().toUtf8();
    return v.toByteArray();
}

QVariant nullValue() {
    return QVariant();
}

} // namespace vorlan::db

// Program modules stored over the module rows of their file name: the bytes and zlib's CRC-32 of the
// file, the name matched ignoring case, nothing written when nothing matches or the file cannot be
// read, a large module read back whole.
#include "support/DemoSession.h"

#include "session/ModuleUpload.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace vorlan;

namespace {

class ModuleUpload : public ::testing::Test {
protected:
    void SetUp() override {
        m_database = std::make_unique<vorlan::testing::ScratchDatabase>(QStringLiteral("modules"));
        m_fdb = vorlan::testing::connectSession(*m_database);
        ASSERT_TRUE(m_fdb);
        for (const char* row : {"1, 'Vorlan.exe', 'old', 1", "2, 'report.dll', 'keep', 2"})
            m_fdb->execEdit(
                QStringLiteral("insert into UPDATE_PROGRAMM (IND, NAMEMODUL, MDATA, F_CRC) values (%1)")
                    .arg(QLatin1String(row)));
    }
    void TearDown() override {
        m_fdb.reset();
        m_database.reset();
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QByteArray storedBytes(int ind) {
        return m_fdb
            ->readValue(
                {QStringLiteral("select MDATA from UPDATE_PROGRAMM where IND = :IND"), {{"IND", ind}}})
            .toByteArray();
    }
    qint64 storedCrc(int ind) {
        return m_fdb
            ->readValue(
                {QStringLiteral("select F_CRC from UPDATE_PROGRAMM where IND = :IND"), {{"IND", ind}}})
            .toLongLong();
    }
    static qint64 zlibCrc(const QByteArray& bytes) {
        return qint64(::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                              uInt(bytes.size())));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<vorlan::testing::ScratchDatabase> m_database;
    std::unique_ptr<session::TFDB> m_fdb;
};

} // namespace

// The file's name in other letter cases (and a name with a quote, which is bound, never spliced into
// the statement) replaces only the row of that name; a CRC above 2^31 is stored unsigned.
TEST_F(ModuleUpload, ANameInAnyCaseReplacesThatRowsBytesAndCrc) {
    m_fdb->execEdit(
        QStringLiteral("insert into UPDATE_PROGRAMM (IND, NAMEMODUL) values (3, 'o''brien.bpl')"));
    const struct {
        const char* file;
        int ind;
        const char* stored;
    } cases[] = {
        {"VORLAN.EXE", 1, "Vorlan.exe"}, {"vorlan.EXE", 1, "Vorlan.exe"}, {"O'Brien.bpl", 3, "o'brien.bpl"}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QByteArray bytes = QByteArray("MZ module ") + QByteArray::number(++round);
        while (zlibCrc(bytes) <= 0x7fffffff) // one above 2^31: an unsigned value in the 64-bit column
            bytes += 'x';
        const session::ModuleFile module =
            session::readModuleFile(writeFile(QString::fromUtf8(c.file), bytes));
        EXPECT_EQ(module.name, QString::fromUtf8(c.file).toUpper());
        EXPECT_EQ(session::uploadModule(*m_fdb, module), QStringList{QString::fromUtf8(c.stored)});
        EXPECT_EQ(storedBytes(c.ind), bytes);
        EXPECT_EQ(storedCrc(c.ind), zlibCrc(bytes));
        EXPECT_EQ(storedBytes(2), QByteArray("keep"));
    }
}

TEST_F(ModuleUpload, NoMatchingRowOrAnUnreadableFileWritesNothing) {
    const session::ModuleFile other =
        session::readModuleFile(writeFile(QStringLiteral("other.exe"), "bytes"));
    EXPECT_TRUE(session::uploadModule(*m_fdb, other).isEmpty());
    EXPECT_EQ(m_fdb->readValue({QStringLiteral("select count(*) from UPDATE_PROGRAMM"), {}}).toInt(), 2);
    EXPECT_EQ(storedBytes(1), QByteArray("old"));
    EXPECT_EQ(storedCrc(1), 1);

    for (const QString& path : {m_dir.filePath(QStringLiteral("vorlan.exe")), m_dir.path()}) {
        EXPECT_THROW(session::readModuleFile(path), std::runtime_error) << path.toStdString();
    }
    EXPECT_EQ(storedBytes(1), QByteArray("old"));
}

TEST_F(ModuleUpload, AFiftyMegabyteModuleReadsBackByteForByte) {
    QByteArray bytes(50 * 1024 * 1024, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char& b : bytes) { // xorshift: bytes that do not repeat in blocks
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x);
    }
    session::uploadModule(*m_fdb, session::readModuleFile(writeFile(QStringLiteral("VORLAN.EXE"), bytes)));
    EXPECT_TRUE(storedBytes(1) == bytes);
    EXPECT_EQ(storedCrc(1), zlibCrc(bytes));
}

#pragma once

// A scratch database opened through a data module, with helpers to store
// template versions and read their columns back.

#include "support/TestDatabase.h"

#include "db/Query.h"
#include "session/TFDB.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace vorlan::reports::test {

// A small template that prints `label` and the variable NAME in its title.
inline QByteArray labelTemplate(const QString& label) {
    return QStringLiteral(R"(<report name="Проба">
  <variable name="NAME" type="text">нет</variable>
  <reportTitle name="Title" height="10">
    <text name="Caption" left="0" top="0" width="180" height="8">%1: [NAME]</text>
  </reportTitle>
</report>)")
        .arg(label)
        .toUtf8();
}

class StoreDatabase : public ::testing::Test {
protected:
    StoreDatabase() {
        m_scratch->db->close();
        m_fdb = std::make_unique<session::TFDB>(m_scratch->params);
        if (!m_fdb->ConnectDatabase()) ADD_FAILURE() << m_fdb->lastError().toStdString();
    }

    // Inserts a version; a null QVariant leaves the column empty. Returns its ID.
    int addVersion(const QString& key, const QVariant& begin, const QVariant& end, const QVariant& bytes = {},
                   const QVariant& fileName = {}) {
        db::Query q(m_fdb->database(), m_fdb->EditTransaction(),
                    "insert into REPORT_TEMPLATE (KNAME, BEGINFROM, ENDTO, REPORT, FILENAME, EXTPARAM) "
                    "values (:KNAME, :BEGINFROM, :ENDTO, :REPORT, :FILENAME, :EXTPARAM) returning ID");
        q.bind("KNAME", key);
        q.bind("BEGINFROM", begin);
        q.bind("ENDTO", end);
        q.bind("REPORT", bytes);
        q.bind("FILENAME", fileName);
        q.bind("EXTPARAM", key.left(3));
        q.execute();
        const int id = q.next() ? q.value(0).toInt() : 0;
        m_fdb->EditTransaction().commit();
        return id;
    }

    QVariant column(int id, const QString& name) {
        db::Query q(m_fdb->database(), m_fdb->SelectTransaction(),
                    QStringLiteral("select %1 from REPORT_TEMPLATE where ID = :ID").arg(name));
        q.bind("ID", id);
        const QVariant value = q.scalar();
        m_fdb->SelectTransaction().commit();
        return value;
    }

    void setBytes(int id, const QVariant& bytes) {
        m_fdb->execEdit("update REPORT_TEMPLATE set REPORT = :REPORT where ID = :ID",
                        {{"REPORT", bytes}, {"ID", id}});
    }

    // Declared before the data module, so the module closes before the file is dropped.
    std::unique_ptr<vorlan::testing::ScratchDatabase> m_scratch =
        std::make_unique<vorlan::testing::ScratchDatabase>(QStringLiteral("store"));
    std::unique_ptr<session::TFDB> m_fdb;
};

} // namespace vorlan::reports::test

#pragma once
// The data module on a test database, logged in the way the program logs in: the user's IND and
// region set and the lookup caches loaded.
#include "support/TestDatabase.h"

#include "session/Caches.h"
#include "session/TFDB.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorlan::testing {

struct SessionUser {
    int ind = 1; // the demo administrator
    QString name = QStringLiteral("admin");
    int region = 0; // all regions
};

// Null, with a test failure, when the connection fails.
inline std::unique_ptr<session::TFDB> connectSession(const ScratchDatabase& database,
                                                     const SessionUser& user = {}) {
    auto fdb = std::make_unique<session::TFDB>(database.params);
    if (!fdb->ConnectDatabase()) {
        ADD_FAILURE() << fdb->lastError().toStdString();
        return nullptr;
    }
    fdb->CurrentUser.IND = user.ind;
    fdb->CurrentUser.USERNAME = user.name;
    fdb->CurrentUser.REGION = user.region;
    session::LoadLookupCaches(*fdb);
    return fdb;
}

// A demo database made once for the suite and a logged-in session for each test. The suite names its
// database and its number of acts: `static constexpr char kDemoName[]`, `static constexpr int kDemoActs`.
template <typename Suite> class DemoSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo = newDemoDatabase(QString::fromLatin1(Suite::kDemoName), Suite::kDemoActs, 1);
    }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
    }
    void SetUp() override {
        m_fdb = connectSession(*demo);
        ASSERT_TRUE(m_fdb);
    }
    void TearDown() override { m_fdb.reset(); }

    inline static ScratchDatabase* demo = nullptr;
    std::unique_ptr<session::TFDB> m_fdb;
};

} // namespace vorlan::testing

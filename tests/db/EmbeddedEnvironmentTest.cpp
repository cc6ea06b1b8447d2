// The embedded engine's private configuration root: a folder only this user can reach, whose entries
// are never written through a planted link.
#include "db/EmbeddedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorlan::db;

namespace {

// A stand-in for the system's installation: the entries the root links to and the intl module it copies.
class FakeSystem {
public:
    // Lays out the two folders and four files that expectSoundRoot later checks: plugins.conf and
    // plugins must end up as links into this folder, while intl/libfbintl.so must arrive as a copy
    // whose bytes read "the real module".
    FakeSystem() {
        QDir(m_dir.path()).mkpath("plugins");
        QDir(m_dir.path()).mkpath("intl");
        write("plugins.conf", "# the system's plugins.conf\n");
        write("firebird.msg", "messages");
        write("intl/libfbintl.so", "the real module");
        write("intl/fbintl.conf", "intl conf");
    }
    QString path() const { return m_dir.path(); }
    // A failed ASSERT_TRUE here returns only from write itself, not from the constructor or the
    // test, so the remaining files are still written and gtest records the failure.
    void write(const QString& name, const QByteArray& data) {
        QFile f(m_dir.path() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

private:
    QTemporaryDir m_dir;
};

// A file that cannot be opened yields the text "<unreadable>" instead of empty bytes, so a missing
// file never passes a comparison against expected content, not even an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

// lstat reads the entry itself, so a link reports its own mode rather than its target's; masking
// with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so
// a private folder compares equal to 0700.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// The name tried in the temporary folder: for effective uid 1000 it is temp +
// "/vorlan-firebird-1000".
QString fixedRootIn(const QString& temp) {
    return temp + QStringLiteral("/vorlan-firebird-%1").arg(::geteuid());
}

// What every prepared root must look like.
void expectSoundRoot(const EmbeddedRoot& r, const FakeSystem& system) {
    // As an ASSERT inside a void helper, a failure returns from expectSoundRoot alone, skipping
    // its remaining checks while the calling test goes on.
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    QString why;
    EXPECT_TRUE(isPrivateDirectory(r.root, &why)) << r.root.toStdString() << ": " << why.toStdString();
    EXPECT_EQ(QFileInfo(r.root + "/plugins.conf").symLinkTarget(), system.path() + "/plugins.conf");
    EXPECT_EQ(QFileInfo(r.root + "/plugins").symLinkTarget(), system.path() + "/plugins");
    const QFileInfo conf(r.root + "/firebird.conf");
    // firebird.conf must be a regular file of the root, so its contents cannot be redirected
    // through a link.
    EXPECT_FALSE(conf.isSymLink());
    EXPECT_TRUE(readAll(conf.filePath()).contains("ServerMode = Classic"));
    // Classic's own 8 MB would send the register's month-long groupings to temporary files.
    EXPECT_TRUE(readAll(conf.filePath()).contains("TempCacheLimit = 67108864"));
    const QFileInfo intl(r.root + "/intl/libfbintl.so");
    EXPECT_FALSE(intl.isSymLink());
    EXPECT_EQ(readAll(intl.filePath()), "the real module");
    EXPECT_EQ(r.lockDir, r.root + "/lock");
    // The lock folder must be a real folder, not a link to one elsewhere.
    EXPECT_TRUE(QFileInfo(r.lockDir).isDir() && !QFileInfo(r.lockDir).isSymLink());
}

} // namespace

TEST(EmbeddedRoot, FreshRootIsPrivateAndTheSameOnEveryCall) {
    FakeSystem system;
    QTemporaryDir temp;
    // An empty runtime path leaves the temporary folder as the only place for the root.
    const EmbeddedRoot first = prepareEmbeddedRoot(system.path(), QString(), temp.path());
    expectSoundRoot(first, system);
    EXPECT_EQ(first.root, fixedRootIn(temp.path()));
    // Exactly 0700: any group or other bit, or a setuid or sticky bit, fails this check.
    EXPECT_EQ(modeOf(first.root), 0700u);
    // Another process of this user finds the same root and so the same lock folder.
    const EmbeddedRoot second = prepareEmbeddedRoot(system.path(), QString(), temp.path());
    EXPECT_EQ(second.root, first.root);
    EXPECT_EQ(second.lockDir, first.lockDir);
}

TEST(EmbeddedRoot, PlantedFolderOpenToOthersIsNotUsedAndItsLinksAreNotFollowed) {
    FakeSystem system;
    QTemporaryDir temp;
    const QString planted = fixedRootIn(temp.path());
    ASSERT_TRUE(QDir().mkpath(planted));
    const QString victim = temp.path() + "/victim.txt";
    const QString evil = temp.path() + "/evil.conf";
    writeFile(victim, "the victim's own text\n");
    writeFile(evil, "Plugin = evil\n");
    // Links under names the root uses: were the planted folder used and these followed, victim.txt
    // would be overwritten and plugins.conf would lead to evil.conf.
    ASSERT_TRUE(QFile::link(victim, planted + "/firebird.conf"));
    ASSERT_TRUE(QFile::link(evil, planted + "/plugins.conf"));
    // Only root can hand the folder to another owner; otherwise it stays this user's but is opened
    // to everyone, and either way it must fail the private check.
    if (::geteuid() == 0) {
        // Planted by another user, as it would be in a shared temporary folder.
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(::lchown(QFile::encodeName(planted).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        ::chmod(QFile::encodeName(planted).constData(), 0755);
    } else {
        ::chmod(QFile::encodeName(planted).constData(), 0777); // anybody could have put things in it
    }

    const EmbeddedRoot r = prepareEmbeddedRoot(system.path(), QString(), temp.path());
    expectSoundRoot(r, system);
    EXPECT_NE(r.root, planted);
    // The fallback root is the fixed name plus a "-" suffix, a new folder beside the planted one.
    EXPECT_TRUE(r.root.startsWith(planted + "-")) << r.root.toStdString(); // a fresh folder of its own
    EXPECT_EQ(readAll(victim), "the victim's own text\n");
    EXPECT_EQ(QFileInfo(planted + "/plugins.conf").symLinkTarget(), evil); // left alone, never used
}

TEST(EmbeddedRoot, LinkInPlaceOfTheFolderIsNotFollowed) {
    FakeSystem system;
    QTemporaryDir temp;
    QTemporaryDir elsewhere; // a folder of this user, reached through a link planted under the fixed name
    ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700);
    // The link leads to a folder of this user with mode 0700, so only a check that refuses the
    // link itself, not one of the target's owner or mode, turns it away.
    ASSERT_TRUE(QFile::link(elsewhere.path(), fixedRootIn(temp.path())));
    const EmbeddedRoot r = prepareEmbeddedRoot(system.path(), QString(), temp.path());
    expectSoundRoot(r, system);
    EXPECT_FALSE(r.root.startsWith(elsewhere.path()));
    // Nothing was created inside the link's target.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(EmbeddedRoot, LinksInsideOwnFolderAreReplacedNotWrittenThrough) {
    FakeSystem system;
    QTemporaryDir temp;
    const QString root = fixedRootIn(temp.path());
    // mkpath also creates the root itself; the chmod makes it private, so it is kept and only the
    // links inside it are at issue.
    ASSERT_TRUE(QDir().mkpath(root + "/intl"));
    ::chmod(QFile::encodeName(root).constData(), 0700);
    const QString victim = temp.path() + "/victim.txt";
    const QString evil = temp.path() + "/evil.so";
    writeFile(victim, "keep me\n");
    writeFile(evil, "the real module"); // same size as the module: only a link check can tell
    ASSERT_TRUE(QFile::link(victim, root + "/firebird.conf"));
    ASSERT_TRUE(QFile::link(evil, root + "/plugins.conf"));
    ASSERT_TRUE(QFile::link(evil, root + "/intl/libfbintl.so"));

    const EmbeddedRoot r = prepareEmbeddedRoot(system.path(), QString(), temp.path());
    // The root is reused because it is private; its three links are replaced by proper entries,
    // which expectSoundRoot then checks.
    EXPECT_EQ(r.root, root);
    expectSoundRoot(r, system);
    EXPECT_EQ(readAll(victim), "keep me\n");
}

TEST(EmbeddedRoot, OlderRootReadableByOthersIsClosed) {
    FakeSystem system;
    QTemporaryDir temp;
    const QString root = fixedRootIn(temp.path());
    // A root of this user that others can only read is tightened to 0700 in place, keeping its
    // path, instead of being abandoned like a writable one.
    ASSERT_TRUE(QDir().mkpath(root));
    ::chmod(QFile::encodeName(root).constData(),
            0755); // as an earlier version made it: nobody else could write
    const EmbeddedRoot r = prepareEmbeddedRoot(system.path(), QString(), temp.path());
    EXPECT_EQ(r.root, root);
    expectSoundRoot(r, system);
    EXPECT_EQ(modeOf(root), 0700u);
}

TEST(EmbeddedRoot, RuntimeFolderIsUsedOnlyWhenPrivate) {
    FakeSystem system;
    QTemporaryDir temp;
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    EmbeddedRoot r = prepareEmbeddedRoot(system.path(), runtime.path(), temp.path());
    expectSoundRoot(r, system);
    // A 0700 runtime folder holds the root under a name without the uid suffix.
    EXPECT_EQ(r.root, runtime.path() + "/vorlan-firebird");

    QTemporaryDir shared;
    ::chmod(QFile::encodeName(shared.path()).constData(), 0777);
    // A world-writable runtime folder is passed over and the fixed root in the temporary folder is
    // used instead.
    r = prepareEmbeddedRoot(system.path(), shared.path(), temp.path());
    expectSoundRoot(r, system);
    EXPECT_EQ(r.root, fixedRootIn(temp.path()));
}

TEST(EmbeddedRoot, PrivateDirectoryCheck) {
    QTemporaryDir dir;
    QString why;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_TRUE(isPrivateDirectory(dir.path(), &why)) << why.toStdString();
    ::chmod(QFile::encodeName(dir.path()).constData(), 0750);
    // 0750 fails on its group bits alone.
    EXPECT_FALSE(isPrivateDirectory(dir.path(), &why));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    ASSERT_TRUE(QFile::link(dir.path(), dir.path() + ".link"));
    // A link to a private folder is refused, even though its target passes.
    EXPECT_FALSE(isPrivateDirectory(dir.path() + ".link", &why));
    // The link sits beside the temporary folder, not inside it, so QTemporaryDir would not remove
    // it.
    QFile::remove(dir.path() + ".link");
    // An empty path is refused.
    EXPECT_FALSE(isPrivateDirectory(QString(), &why));
}

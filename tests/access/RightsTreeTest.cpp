/*
 * Exercises the rights tree in four ways: its binary store with the length limits checked by
 * ruleProblem and rightsTreeProblem, turning a user's rights string into rule states and back, and
 * the group tab's temporary ticks with the SQL filter built from them. It also covers edits of the
 * tree addressed by node paths. Trees are built with the local rule and group helpers and compared
 * as text through describe, states and names, so a mismatch prints readably. The default tree must
 * pass the same store and round-trip checks as a hand-built one.
 */
#include "access/RightsTree.h"
#include "access/DefaultRightsTree.h"

#include <gtest/gtest.h>

using namespace vorlan::access;

namespace {

// Thin wrapper over makeRule so the tables stay short; admin is false unless given.
RightsNode rule(const QString& name, const QString& entries, bool allowed, bool admin = false) {
    return makeRule(name, entries, allowed, admin);
}

// A group is a rule node with empty entries, denied by default, whose children are set after it is
// made.
RightsNode group(const QString& name, QList<RightsNode> children) {
    RightsNode g = rule(name, QString(), false);
    g.children = std::move(children);
    return g;
}

// "name[entries|def|admin]{children}" of every node, to compare trees.
QString describe(const RightsTree& tree) {
    QStringList parts;
    for (const RightsNode& n : tree)
        parts << n.rule.Text + u'[' + n.rule.GetString() + u'|' + QString::number(n.rule.DefEnabled) + u'|' +
                     QString::number(n.rule.isadmin) + u']' + u'{' + describe(n.children) + u'}';
    return parts.join(u';');
}

// The names of the rules in their state, "+" away from the default.
QString states(const RightsTree& tree) {
    QStringList parts;
    forEachRule(tree, [&](const TrightData& r) { parts << r.Text + (r.Enabled ? u'+' : u'-'); });
    return parts.join(u' ');
}

} // namespace

// The tree covers an empty name, an admin rule allowed by default, Cyrillic text, a name and an
// entries text of 255 code units, two levels of nesting and an empty group.
TEST(RightsTreeStore, WrittenTreeReadsBackTheSame) {
    const QString cyrillic = QStringLiteral("Справочник весов — ёЁ");
    const QString long255(255, QChar(u'ж'));
    // An entries text of exactly 255 code units: "a(" + 251 + ")" + ... built from one entry.
    const QString entries255 = QStringLiteral("a(") + QString(252, u'x') + QStringLiteral(")");
    // Asserted so this rule really sits on the limit that the next test refuses one code unit
    // past.
    ASSERT_EQ(entries255.size(), 255);
    const RightsTree tree = {
        rule(QString(), QStringLiteral("startform(n4.6)"), false),
        rule(QStringLiteral("x"), QStringLiteral("b(y.1)"), true, true),
        rule(QStringLiteral("ab"), QStringLiteral("c(z.0,w.4)"), false),
        group(cyrillic, {rule(long255, entries255, true),
                         group(QStringLiteral("Вложенная"),
                               {rule(QStringLiteral("Глубже"), QStringLiteral("all(k.6)"), false)}),
                         group(QString(), {})}),
    };
    // Checked first, so a failure here points at the limits rather than at the store.
    ASSERT_TRUE(rightsTreeProblem(tree).isEmpty());
    // readRightsTree gives an empty optional for bytes it refuses, so back is asserted before it
    // is dereferenced.
    const std::optional<RightsTree> back = readRightsTree(writeRightsTree(tree));
    ASSERT_TRUE(back);
    EXPECT_EQ(describe(*back), describe(tree));
    // Each rule comes back at its default.
    forEachRule(*back,
                [](const TrightData& r) { EXPECT_EQ(r.Enabled, r.DefEnabled) << r.Text.toStdString(); });
    // An empty byte array reads as a present but empty tree, unlike damaged bytes, which give no
    // tree at all.
    EXPECT_TRUE(readRightsTree(QByteArray())->isEmpty()) << "no blob: an empty tree";
}

// Names are refused from 256 code units, and 255 still passes. Entries are measured as the rule
// writes them back. The last case is 265 code units as given, but the rule drops the ten blanks
// after the section, which keeps it under the limit.
TEST(RightsTreeStore, TextsLongerThanAByteHoldsAreRefused) {
    const QString entries256 = QStringLiteral("a(") + QString(253, u'x') + QStringLiteral(")");
    struct Case {
        QString name, entries;
        bool refused;
    };
    const Case cases[] = {
        {QString(255, u'я'), QStringLiteral("a(b.0)"), false},
        {QString(256, u'я'), QStringLiteral("a(b.0)"), true},
        {QStringLiteral("rule"), entries256, true},
        // What counts is the entries as the rule writes them: blanks after a section are dropped.
        {QStringLiteral("rule"),
         QStringLiteral("a(") + QString(251, u'x') + QStringLiteral("),") + QString(10, u' '), false},
    };
    // Each case is checked by ruleProblem alone and by rightsTreeProblem on a tree holding the
    // rule inside a group, so rules below the top level are checked too.
    for (const Case& c : cases) {
        EXPECT_EQ(!ruleProblem(c.name, c.entries).isEmpty(), c.refused)
            << c.name.size() << " " << c.entries.size();
        const RightsTree tree = {group(QStringLiteral("g"), {rule(c.name, c.entries, false)})};
        EXPECT_EQ(!rightsTreeProblem(tree).isEmpty(), c.refused);
    }
}

// Each damaged blob must give no tree rather than a partial one. The cases are one byte short, one
// byte extra, a top-level count far above the real one, another version byte, text without the
// header, and a hundred nested groups.
TEST(RightsTreeStore, DamagedBlobsAreNotRead) {
    const QByteArray good = writeRightsTree(
        {group(QStringLiteral("g"), {rule(QStringLiteral("r"), QStringLiteral("a(b.0)"), false)})});
    QByteArray hugeCount = good;
    hugeCount[7] = char(0xff); // the top-level count
    QByteArray otherVersion = good;
    otherVersion[6] = 2;
    QByteArray deep = QByteArrayLiteral("VRTREE\x01") + QByteArray("\x01\x00\x00\x00", 4);
    for (int i = 0; i < 100; ++i)
        deep += QByteArray("\x00\x00\x00\x00\x00\x01\x00\x00\x00", 9); // a group with one child, nested
    const QByteArray cases[] = {good.left(good.size() - 1),      good + 'x', hugeCount, otherVersion,
                                QByteArrayLiteral("not a tree"), deep};
    for (const QByteArray& bytes : cases)
        EXPECT_FALSE(readRightsTree(bytes)) << bytes.toHex().toStdString();
}

// SetRigths sets Enabled on a rule only when every one of its entries is in the rights string,
// whatever the letter case. For B, which is allowed by default, a rights string holding its entry
// clears Enabled and an empty one leaves it set. GetRight writes back only the entries of rules no
// longer at their default, in lower case and in the rules' order. Entries of partly matched rules
// and entries no rule knows are both lost.
TEST(RightsTreeStates, SetRigthsAndGetRight) {
    // A: denied by default, two entries; B: allowed by default; C and D share the entry s(e.6).
    const RightsTree base = {
        group(QStringLiteral("g"), {rule(QStringLiteral("A"), QStringLiteral("w(a.6,b.6)"), false),
                                    rule(QStringLiteral("B"), QStringLiteral("w(c.0)"), true),
                                    rule(QStringLiteral("C"), QStringLiteral("s(e.6)"), false),
                                    rule(QStringLiteral("D"), QStringLiteral("s(e.6),all(k.6)"), false)}),
    };
    struct Case {
        const char* rights;
        const char* shown;
        const char* written; // GetRight after SetRigths
    };
    const Case cases[] = {
        {"", "A- B+ C- D-", ""},
        {"w(a.6,b.6)", "A+ B+ C- D-", "w(a.6,b.6)"},
        // Only some of A's entries: A stays denied and the partial entry is dropped.
        {"w(a.6)", "A- B+ C- D-", ""},
        {"w(c.0)", "A- B- C- D-", "w(c.0)"},
        {"W(B.6,A.6,C.0)", "A+ B- C- D-", "w(a.6,b.6,c.0)"},
        // Two rules sharing an entry: D's entries imply C's.
        {"s(e.6),all(k.6)", "A- B+ C+ D+", "s(e.6),all(k.6)"},
        {"s(e.6)", "A- B+ C+ D-", "s(e.6)"},
        // Entries no rule knows are dropped.
        {"x(y.0),w(a.6,b.6)", "A+ B+ C- D-", "w(a.6,b.6)"},
    };
    // Each case starts from a fresh copy of base so states from one case do not leak into the
    // next.
    for (const Case& c : cases) {
        RightsTree tree = base;
        SetRigths(tree, QString::fromUtf8(c.rights));
        EXPECT_EQ(states(tree), c.shown) << c.rights;
        EXPECT_EQ(GetRight(tree), c.written) << c.rights;
    }
}

// enterGroupTab clears every rule's Enabled so the user can tick a selection from nothing.
// GetSelectedRight joins the entries of the ticked rules, and leaveGroupTab restores the states
// from before. ruleStateText with true shows "selected" or nothing. With false it shows allowed or
// forbidden after Enabled. A group shows no text in either case.
TEST(RightsTreeStates, GroupTabTicksAndSelectedRights) {
    RightsTree tree = {rule(QStringLiteral("A"), QStringLiteral("w(a.6)"), false),
                       rule(QStringLiteral("B"), QStringLiteral("w(c.0),all(k.6)"), true),
                       group(QStringLiteral("G"), {})};
    SetRigths(tree, QStringLiteral("w(a.6)"));
    EXPECT_EQ(ruleStateText(tree[0], false), QStringLiteral("Разрешено"));
    EXPECT_EQ(ruleStateText(tree[1], false), QStringLiteral("Разрешено"));
    enterGroupTab(tree);
    EXPECT_EQ(states(tree), "A- B-");
    EXPECT_EQ(GetSelectedRight(tree), "");
    EXPECT_EQ(ruleStateText(tree[0], true), QString());
    tree[1].rule.Enabled = true;
    EXPECT_EQ(ruleStateText(tree[1], true), QStringLiteral("Выбрано"));
    EXPECT_EQ(GetSelectedRight(tree), "w(c.0),all(k.6)");
    leaveGroupTab(tree);
    EXPECT_EQ(states(tree), "A+ B+") << "the individual states come back";
    // ClearRights drops every rule to not Enabled, so B, allowed by default, then reads as
    // forbidden.
    ClearRights(tree);
    EXPECT_EQ(states(tree), "A- B-");
    EXPECT_EQ(ruleStateText(tree[1], false), QStringLiteral("Запрещено"));
    EXPECT_EQ(ruleStateText(tree[2], false), QString()) << "a group shows no state";

    // A plain rule switches for any user, and an admin rule only for an admin user. A group never
    // switches, even for an admin.
    struct Switch {
        bool admin, isAdmin, group, switches;
    };
    for (const Switch s : {Switch{false, false, false, true}, Switch{true, false, false, false},
                           Switch{true, true, false, true}, Switch{false, true, true, false}}) {
        const RightsNode node = s.group ? group(QStringLiteral("G"), {})
                                        : rule(QStringLiteral("R"), QStringLiteral("a(b.0)"), false, s.admin);
        EXPECT_EQ(canSwitchRule(node, s.isAdmin), s.switches) << s.admin << s.isAdmin << s.group;
    }
}

// Each ticked rule adds one "and(...)" clause whose value is bound as :RFn, numbered from 1, so no
// entry text enters the SQL. A rule denied by default is matched with like on
// "%section(%entry%)%", with "_" and "%" escaped by a backslash. A rule allowed by default adds
// "not ... containing" its bare entry. C is never ticked and adds nothing.
TEST(RightsTreeStates, SqlFilterBindsEveryEntry) {
    RightsTree tree = {rule(QStringLiteral("A"), QStringLiteral("scanaktform(chk_dublicate.6)"), false),
                       rule(QStringLiteral("B"), QStringLiteral("all(tarif_tko.6)"), true),
                       rule(QStringLiteral("C"), QStringLiteral("w(x.0)"), true)};
    EXPECT_TRUE(GetSelectedRightasSQLFilter(tree, QStringLiteral("U.RIGHTS")).sql.isEmpty())
        << "nothing ticked";
    tree[0].rule.Enabled = true;
    tree[1].rule.Enabled = true;
    const vorlan::db::Statement f = GetSelectedRightasSQLFilter(tree, QStringLiteral("U.RIGHTS"));
    EXPECT_EQ(f.sql, QStringLiteral("and(U.RIGHTS like :RF1 escape '\\')and(not U.RIGHTS containing :RF2)"));
    ASSERT_EQ(f.params.size(), 2);
    // "_" and "%" in an entry stand for themselves.
    EXPECT_EQ(f.params[0].second.toString(), QStringLiteral("%scanaktform(%chk\\_dublicate.6%)%"));
    EXPECT_EQ(f.params[1].second.toString(), QStringLiteral("tarif_tko.6"));
}

// addNode takes a reference path and whether to add inside it (true) or right after it (false),
// and returns the new node's path. Inside means as the last child, and an empty path with true
// appends at the top level.
TEST(RightsTreeEdits, AddRemoveAndMove) {
    const auto tree0 = [] {
        return RightsTree{
            group(QStringLiteral("G1"), {rule(QStringLiteral("a"), QStringLiteral("w(a.0)"), true),
                                         rule(QStringLiteral("b"), QStringLiteral("w(b.0)"), true)}),
            group(QStringLiteral("G2"), {rule(QStringLiteral("c"), QStringLiteral("w(c.0)"), true)}),
            rule(QStringLiteral("d"), QStringLiteral("w(d.0)"), true)};
    };
    // Writes each name and, for a node with children, those children in parentheses. The spaces
    // before ")" are therefore part of the expected texts.
    const auto names = [](const RightsTree& t) {
        QString out;
        std::function<void(const QList<RightsNode>&)> walk = [&](const QList<RightsNode>& nodes) {
            for (const RightsNode& n : nodes) {
                out += n.rule.Text;
                if (!n.children.isEmpty()) {
                    out += u'(';
                    walk(n.children);
                    out += u')';
                }
                out += u' ';
            }
        };
        walk(t);
        return out.trimmed();
    };
    RightsTree t = tree0();
    EXPECT_EQ(addNode(t, {0, 1}, false, rule(QStringLiteral("n"), QString(), false)), (NodePath{0, 2}));
    EXPECT_EQ(addNode(t, {1}, true, rule(QStringLiteral("m"), QString(), false)), (NodePath{1, 1}));
    EXPECT_EQ(addNode(t, {}, true, rule(QStringLiteral("top"), QString(), false)), (NodePath{3}));
    EXPECT_EQ(names(t), "G1(a b n ) G2(c m ) d top");

    struct Move {
        QList<NodePath> moved;
        NodePath target;
        bool done;
        const char* after;
    };
    // Moved nodes become the last children of the target, taken in tree order whatever order the
    // paths are listed in. A listed node inside another listed node travels inside it. A move into
    // a node's own subtree, or to a path that does not exist, returns false and leaves the tree as
    // it was.
    const Move moves[] = {
        {{{0, 0}, {2}}, {1}, true, "G1(b ) G2(c a d )"},
        // Nodes in any order move in tree order; an earlier sibling of the target shifts it.
        {{{2}, {0}}, {1}, true, "G2(c G1(a b ) d )"},
        {{{0}}, {0, 1}, false, "G1(a b ) G2(c ) d"}, // into itself
        {{{0}, {0, 1}}, {2}, true, "G2(c ) d(G1(a b ) )"},
        {{{1, 0}}, {7}, false, "G1(a b ) G2(c ) d"},
    };
    // Each move starts from a fresh tree so the expected texts are independent.
    for (const Move& m : moves) {
        RightsTree tm = tree0();
        EXPECT_EQ(moveNodes(tm, m.moved, m.target), m.done) << m.after;
        EXPECT_EQ(names(tm), m.after);
    }
    RightsTree tr = tree0();
    // All paths refer to the tree before removal and may come in any order. Removing G1 along with
    // its own child, d, and G2's only child leaves the empty G2.
    removeNodes(tr, {{2}, {0, 1}, {0}, {1, 0}});
    EXPECT_EQ(names(tr), "G2");
}

// The default tree must pass the limits and come back the same from the store. A rights string
// made only of its rules' entries then goes through SetRigths and GetRight. The result is compared
// with TrightData::Equal in both directions rather than as text.
TEST(DefaultRightsTree, StoresAndCoversTheDemoRights) {
    const RightsTree tree = defaultRightsTree();
    EXPECT_TRUE(rightsTreeProblem(tree).isEmpty());
    EXPECT_EQ(describe(*readRightsTree(writeRightsTree(tree))), describe(tree));
    // Rights made of the tree's rules turn into rule states and back without a loss.
    const QString rights = QStringLiteral("all(super_edit.7,massive_record_upate.6,sub_contractor.6),"
                                          "startform(directory.6,mnproprietor.6,n4.6),"
                                          "scanaktform(chk_dublicate.6),takt_form(copybutton.7,printakt.6)");
    RightsTree shown = tree;
    SetRigths(shown, rights);
    TrightData a, b;
    a.Create(rights);
    b.Create(GetRight(shown));
    EXPECT_TRUE(TrightData::Equal(a, b) && TrightData::Equal(b, a)) << GetRight(shown).toStdString();
}

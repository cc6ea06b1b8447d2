/*
 * Stores, loads and edits the rights editor's tree of rules, and converts between the rules'
 * states and rights strings. The stored form is a byte blob: a magic text, a version byte, then
 * the nodes depth-first. The Reader parses that blob with bounds and depth checks, and the tree is
 * kept in one REPORT_TEMPLATE row. The state functions visit rules pre-order through walk,
 * skipping groups. Edits address nodes by NodePath; removeNodes and moveNodes first drop paths
 * that lie under other listed paths.
 */
#include "access/RightsTree.h"

#include "session/TFDB.h"

#include <QtEndian>

#include <algorithm>
#include <stdexcept>

namespace vorlan::access {

namespace {

const QByteArray kMagic = QByteArrayLiteral("VRTREE");
constexpr char kVersion = 1;
// Deeper trees are not read: a damaged blob must not run the reader out of stack.
constexpr int kMaxDepth = 64;

// ---- writing

void putText(QByteArray& out, const QString& text) {
    // The text is cut to 255 characters so its length fits one byte. Each UTF-16 unit is then
    // written low byte first: "ab" gives 02 61 00 62 00.
    const QString cut = text.left(kRightsTextMax);
    out.append(char(quint8(cut.size())));
    for (const QChar c : cut) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
}

void putCount(QByteArray& out, qsizetype count) {
    char bytes[4];
    // Four bytes, little-endian: 3 is written as 03 00 00 00.
    qToLittleEndian(quint32(count), bytes);
    out.append(bytes, 4);
}

void putNode(QByteArray& out, const RightsNode& node) {
    // Layout: name, the rights string as GetString writes it, default flag, admin byte, reserved
    // zero, child count, then the children. The smallest node (two empty texts, three bytes and a
    // count) takes 9 bytes.
    putText(out, node.rule.Text);
    putText(out, node.rule.GetString());
    out.append(char(node.rule.DefEnabled ? 1 : 0));
    out.append(char(node.rule.isadmin));
    out.append(char(0)); // reserved
    putCount(out, node.children.size());
    for (const RightsNode& child : node.children)
        putNode(out, child);
}

// ---- reading

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool take(qsizetype n, const char** data) {
        // Refuses a negative or overrunning length; on success it hands out a pointer into the
        // blob and advances.
        if (n < 0 || m_pos + n > m_bytes.size()) return false;
        *data = m_bytes.constData() + m_pos;
        m_pos += n;
        return true;
    }
    bool byte(quint8& value) {
        const char* data = nullptr;
        if (!take(1, &data)) return false;
        value = quint8(*data);
        return true;
    }
    bool count(quint32& value) {
        const char* data = nullptr;
        if (!take(4, &data)) return false;
        value = qFromLittleEndian<quint32>(data);
        return true;
    }
    bool text(QString& value) {
        quint8 length = 0;
        const char* data = nullptr;
        // A length byte followed by that many two-byte units; a short blob fails here.
        if (!byte(length) || !take(2 * qsizetype(length), &data)) return false;
        value.resize(length);
        for (int i = 0; i < length; ++i)
            value[i] = QChar(char16_t(quint8(data[2 * i]) | (quint8(data[2 * i + 1]) << 8)));
        return true;
    }
    bool children(QList<RightsNode>& nodes, int depth) {
        quint32 n = 0;
        // The top level is read at depth 0 and each node reads its children one level deeper, so
        // nesting past kMaxDepth fails.
        if (depth > kMaxDepth || !count(n)) return false;
        // Every node takes at least 9 bytes: a count larger than the rest of the blob is damage.
        if (n > quint32((m_bytes.size() - m_pos) / 9)) return false;
        for (quint32 i = 0; i < n; ++i) {
            RightsNode node;
            if (!this->node(node, depth)) return false;
            nodes.append(std::move(node));
        }
        return true;
    }
    bool node(RightsNode& node, int depth) {
        QString name, entries;
        quint8 def = 0, admin = 0, reserved = 0;
        // The reserved byte is read and ignored.
        if (!text(name) || !text(entries) || !byte(def) || !byte(admin) || !byte(reserved)) return false;
        // Create lower-cases the entries. An empty entries text leaves RightsClass empty, which
        // makes the node a group again.
        node.rule.Create(entries, name);
        node.rule.DefEnabled = def != 0;
        node.rule.Enabled = node.rule.DefEnabled;
        node.rule.isadmin = admin;
        return children(node.children, depth + 1);
    }
    // readRightsTree uses this to reject bytes left over after the last node.
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    // The reference must outlive the Reader; readRightsTree keeps body alive for the whole read.
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

void walk(RightsTree& tree, const std::function<void(RightsNode&)>& fn) {
    // Pre-order: a node is visited before its children, and recursion goes as deep as the tree.
    for (RightsNode& node : tree) {
        fn(node);
        walk(node.children, fn);
    }
}

void walk(const RightsTree& tree, const std::function<void(const RightsNode&)>& fn) {
    for (const RightsNode& node : tree) {
        fn(node);
        walk(node.children, fn);
    }
}

// "%", "_" and the escape character itself stand for themselves in a LIKE pattern.
QString likeLiteral(const QString& text) {
    // Used with escape '\' in the filter: "a_b" becomes "a\_b".
    QString out;
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\') out += u'\\';
        out += c;
    }
    return out;
}

bool isUnder(const NodePath& path, const NodePath& ancestor) {
    return path.size() >= ancestor.size() && std::equal(ancestor.begin(), ancestor.end(), path.begin());
}

// The paths without those that lie under another of them, in tree order.
QList<NodePath> outermost(QList<NodePath> paths) {
    // QList<int> compares lexicographically, so an ancestor sorts directly before its descendants:
    // [0], [0,2], [1] keeps [0] and [1]. isUnder also holds for equal paths, so duplicates are
    // dropped too.
    std::sort(paths.begin(), paths.end());
    QList<NodePath> kept;
    for (const NodePath& p : paths) {
        if (!kept.isEmpty() && isUnder(p, kept.last())) continue;
        kept.append(p);
    }
    return kept;
}

QList<RightsNode>* siblingsOf(RightsTree& tree, const NodePath& path) {
    // An empty path has no level, a single index lies on the top level, and a longer path gives
    // its parent's children, or null when that parent is missing.
    if (path.isEmpty()) return nullptr;
    if (path.size() == 1) return &tree;
    RightsNode* parent = nodeAt(tree, path.mid(0, path.size() - 1));
    return parent ? &parent->children : nullptr;
}

} // namespace

QString ruleProblem(const QString& name, const QString& entries) {
    // The name is measured as given. The entries are measured as they would be stored, that is
    // parsed, lower-cased and with empty sections dropped.
    if (name.size() > kRightsTextMax)
        return QStringLiteral("Наименование правила длиннее %1 знаков (%2).")
            .arg(kRightsTextMax)
            .arg(name.size());
    TrightData parsed;
    parsed.Create(entries);
    const QString written = parsed.GetString();
    if (written.size() > kRightsTextMax)
        return QStringLiteral("Строка прав правила «%1» длиннее %2 знаков (%3).")
            .arg(name)
            .arg(kRightsTextMax)
            .arg(written.size());
    return {};
}

QString rightsTreeProblem(const RightsTree& tree) {
    QString problem;
    walk(tree, [&](const RightsNode& node) {
        // Only the first problem is kept. Groups are checked too, so a group's long name is
        // reported.
        if (problem.isEmpty()) problem = ruleProblem(node.rule.Text, node.rule.GetString());
    });
    return problem;
}

QByteArray writeRightsTree(const RightsTree& tree) {
    QByteArray out = kMagic;
    out.append(kVersion);
    putCount(out, tree.size());
    for (const RightsNode& node : tree)
        putNode(out, node);
    return out;
}

std::optional<RightsTree> readRightsTree(const QByteArray& bytes) {
    // Empty bytes, such as a missing row, give an empty tree rather than an error.
    if (bytes.isEmpty()) return RightsTree();
    if (!bytes.startsWith(kMagic) || bytes.size() <= kMagic.size() || bytes[kMagic.size()] != kVersion)
        return std::nullopt;
    // The copy stays alive for as long as the Reader refers to it.
    const QByteArray body = bytes.mid(kMagic.size() + 1);
    Reader reader(body);
    RightsTree tree;
    // Bytes left after the last node make the whole blob invalid.
    if (!reader.children(tree, 0) || !reader.atEnd()) return std::nullopt;
    return tree;
}

QByteArray loadRightsTreeBytes(session::TFDB& fdb) {
    // A null or missing value becomes an empty QByteArray, which readRightsTree treats as an empty
    // tree.
    return fdb
        .readValue({QStringLiteral("select REPORT from REPORT_TEMPLATE where ID=:ID"),
                    {{QStringLiteral("ID"), kRightsTreeRow}}})
        .toByteArray();
}

RightsTree loadRightsTree(session::TFDB& fdb) {
    const std::optional<RightsTree> tree = readRightsTree(loadRightsTreeBytes(fdb));
    // Damaged bytes raise an error instead of quietly giving an empty tree.
    if (!tree) throw std::runtime_error("Сохранённое дерево прав повреждено; начато пустое дерево.");
    return *tree;
}

db::Statement saveRightsTreeStatement(const QByteArray& bytes) {
    // Updates the row with ID kRightsTreeRow, or inserts it when it does not exist.
    return {QStringLiteral("update or insert into REPORT_TEMPLATE (ID,KNAME,INFO,REPORT) "
                           "values (:ID,:KNAME,:INFO,:REPORT) matching (ID)"),
            {{QStringLiteral("ID"), kRightsTreeRow},
             {QStringLiteral("KNAME"), QStringLiteral("RIGHTS_TREE")},
             {QStringLiteral("INFO"), QStringLiteral("Дерево правил редактора прав")},
             {QStringLiteral("REPORT"), bytes}}};
}

void saveRightsTree(session::TFDB& fdb, const RightsTree& tree) {
    const QString problem = rightsTreeProblem(tree);
    // The check runs first, so putText's cut never loses text from a stored tree.
    if (!problem.isEmpty()) throw std::runtime_error(problem.toStdString());
    fdb.execEdit(saveRightsTreeStatement(writeRightsTree(tree)));
}

void forEachRule(RightsTree& tree, const std::function<void(TrightData&)>& fn) {
    walk(tree, [&](RightsNode& node) {
        // Groups have no entries, so only rules are passed on.
        if (!node.isGroup()) fn(node.rule);
    });
}

void forEachRule(const RightsTree& tree, const std::function<void(const TrightData&)>& fn) {
    walk(tree, [&](const RightsNode& node) {
        if (!node.isGroup()) fn(node.rule);
    });
}

void SetRigths(RightsTree& tree, const QString& rights) {
    TrightData parsed;
    parsed.Create(rights);
    forEachRule(tree, [&](TrightData& rule) {
        // A default-allowed rule whose entries are all in rights becomes forbidden, and otherwise
        // keeps its default; GetRight turns these states back into the same entries.
        rule.Enabled = TrightData::Equal(parsed, rule) ? !rule.DefEnabled : rule.DefEnabled;
    });
}

QString GetRight(const RightsTree& tree) {
    TrightData result;
    forEachRule(tree, [&](const TrightData& rule) {
        // ConcatWith merges entries without duplicates, so rules that share an entry contribute it
        // once.
        if (rule.Enabled != rule.DefEnabled) result.ConcatWith(rule);
    });
    return result.GetString();
}

QString GetSelectedRight(const RightsTree& tree) {
    TrightData result;
    forEachRule(tree, [&](const TrightData& rule) {
        if (rule.Enabled) result.ConcatWith(rule);
    });
    return result.GetString();
}

db::Statement GetSelectedRightasSQLFilter(const RightsTree& tree, const QString& fieldsname) {
    db::Statement filter;
    forEachRule(tree, [&](const TrightData& rule) {
        if (!rule.Enabled) return;
        for (const TRightsSection& section : rule.RightsClass) {
            for (const QString& entry : section.SubClass) {
                // The numbering follows the parameter count, so names continue across rules: RF1,
                // RF2, ...
                const QString name = QStringLiteral("RF%1").arg(filter.params.size() + 1);
                filter.sql += QStringLiteral("and(") +
                              (rule.DefEnabled ? QStringLiteral("not ") : QString()) + fieldsname;
                if (section.TFormName == QLatin1String("all")) {
                    filter.sql += QStringLiteral(" containing :") + name + u')';
                    filter.params.append({name, entry});
                } else {
                    // For section main and entry btn.1 the bound value is "%main(%btn.1%)%", with
                    // both parts escaped.
                    filter.sql += QStringLiteral(" like :") + name + QStringLiteral(" escape '\\')");
                    filter.params.append({name, QStringLiteral("%") + likeLiteral(section.TFormName) +
                                                    QStringLiteral("(%") + likeLiteral(entry) +
                                                    QStringLiteral("%)%")});
                }
            }
        }
    });
    return filter;
}

void ClearRights(RightsTree& tree) {
    forEachRule(tree, [](TrightData& rule) { rule.Enabled = false; });
}

bool canSwitchRule(const RightsNode& node, bool isAdmin) {
    return !node.isGroup() && (node.rule.isadmin == 0 || isAdmin);
}

void enterGroupTab(RightsTree& tree) {
    forEachRule(tree, [](TrightData& rule) {
        // The calls must pair: entering twice would overwrite the saved states with false.
        rule.BackEnabled = rule.Enabled;
        rule.Enabled = false;
    });
}

void leaveGroupTab(RightsTree& tree) {
    forEachRule(tree, [](TrightData& rule) { rule.Enabled = rule.BackEnabled; });
}

QString ruleStateText(const RightsNode& node, bool groupTab) {
    if (node.isGroup()) return {};
    if (groupTab) return node.rule.Enabled ? QStringLiteral("Выбрано") : QString();
    return node.rule.Enabled ? QStringLiteral("Разрешено") : QStringLiteral("Запрещено");
}

RightsNode* nodeAt(RightsTree& tree, const NodePath& path) {
    // An empty path, or any index out of range at any level, gives null.
    if (path.isEmpty()) return nullptr;
    QList<RightsNode>* level = &tree;
    RightsNode* node = nullptr;
    for (const int i : path) {
        if (i < 0 || i >= level->size()) return nullptr;
        node = &(*level)[i];
        level = &node->children;
    }
    return node;
}

const RightsNode* nodeAt(const RightsTree& tree, const NodePath& path) {
    // Reuses the mutable lookup; the tree is only read.
    return nodeAt(const_cast<RightsTree&>(tree), path);
}

RightsNode makeRule(const QString& name, const QString& entries, bool defEnabled, bool superAdmin) {
    RightsNode node;
    node.rule.Create(entries, name);
    node.rule.DefEnabled = defEnabled;
    node.rule.isadmin = superAdmin ? 1 : 0;
    // A new rule starts unticked whatever its default.
    node.rule.Enabled = false;
    return node;
}

NodePath addNode(RightsTree& tree, const NodePath& selected, bool asChild, RightsNode node) {
    RightsNode* target = nodeAt(tree, selected);
    // asChild with no valid selection falls through to the top level.
    if (target && asChild) {
        target->children.append(std::move(node));
        return selected + NodePath{int(target->children.size() - 1)};
    }
    QList<RightsNode>* level = target ? siblingsOf(tree, selected) : &tree;
    level->append(std::move(node));
    const NodePath parent = target ? selected.mid(0, selected.size() - 1) : NodePath();
    // With selected [1,2], asChild false and a parent that already had 4 children, the new path is
    // [1,4].
    return parent + NodePath{int(level->size() - 1)};
}

void removeNodes(RightsTree& tree, const QList<NodePath>& paths) {
    QList<NodePath> kept = outermost(paths);
    // From the last to the first, so that the paths still to remove keep their meaning.
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        QList<RightsNode>* level = siblingsOf(tree, *it);
        // A path that no longer names a node is skipped silently.
        if (level && it->last() >= 0 && it->last() < level->size()) level->removeAt(it->last());
    }
}

bool moveNodes(RightsTree& tree, const QList<NodePath>& paths, const NodePath& target) {
    const QList<NodePath> moved = outermost(paths);
    if (moved.isEmpty() || !nodeAt(tree, target)) return false;
    for (const NodePath& p : moved) {
        // isUnder is also true when the target equals a moved path, so dropping a node onto itself
        // is refused.
        if (!nodeAt(tree, p) || isUnder(target, p)) return false;
    }
    QList<RightsNode> taken;
    // The nodes are copied in tree order before any removal, so the paths are still valid.
    for (const NodePath& p : moved)
        taken.append(*nodeAt(tree, p));
    // The target's path once the moved nodes are gone: each removed earlier sibling of the target or
    // of one of its parents shifts it by one.
    NodePath after = target;
    for (const NodePath& p : moved) {
        const qsizetype level = p.size() - 1;
        // Trace: moving [0] and [1,0] onto target [2,1]. [0] is an earlier sibling at level 0, so
        // after becomes [1,1]. [1,0] shares no parent with the target ([1] is not [2]), so it
        // leaves after unchanged.
        if (level < target.size() && std::equal(p.begin(), p.end() - 1, target.begin()) &&
            p.last() < target[level])
            --after[level];
    }
    removeNodes(tree, moved);
    // after is never null here: the target was checked to exist and lies outside every removed
    // node.
    nodeAt(tree, after)->children.append(taken);
    return true;
}

} // namespace vorlan::access

#pragma once
// The rights editor ("Права пользователей"): the tree of rules with each rule's state for one user
// (individual tab) or ticked for a change of many users or the rights filter (group tab), and the
// editing of the tree itself, which is stored once for all users. The rules and their states are
// access::RightsTree; this window shows them and takes the administrator's clicks.

#include "access/RightsTree.h"

#include <QDialog>
#include <QTreeWidget>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace vorlan::session {
class TFDB;
}

namespace vorlan::access {

// The rule dialog ("Укажите параметры класса"): name, entries as a rights string, default state and
// the super administrator's mark. A name or entries text too long to store is refused with a message.
class TNewRigthsform : public QDialog {
    Q_OBJECT
public:
    explicit TNewRigthsform(QWidget* parent = nullptr);

    void showRule(const TrightData& rule);
    QString ruleName() const;
    QString ruleEntries() const;
    bool defaultAllowed() const;
    bool superAdminOnly() const;

    // The hint of the entries field: the codes an entry may carry.
    static QString codeLegend();

    void accept() override;

private:
    QLineEdit* m_name;
    QLineEdit* m_entries;
    QCheckBox* m_defaultAllowed;
    QCheckBox* m_superAdmin;
};

// The tree control: dropping moves the selected nodes under the node under the mouse.
class RightsTreeView : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

signals:
    void nodesDropped(QTreeWidgetItem* target);

protected:
    void dropEvent(QDropEvent* event) override;
};

class TRightsForm : public QDialog {
    Q_OBJECT
public:
    // Reads the stored tree (a missing row or blob: an empty tree; a damaged one is reported).
    TRightsForm(session::TFDB& fdb, QWidget* parent = nullptr);

    // Shows `rights` as rule states for the interface type (CInterface).
    void SetRigths(const QString& rights, int currentInterface);
    int CInterface() const { return m_currentInterface; }
    // A different interface type reloads the tree from its stored form.
    void setCInterface(int value);
    QString GetRight() const;
    QString GetSelectedRight() const;
    db::Statement GetSelectedRightasSQLFilter(const QString& fieldsname) const;
    void ClearRights();
    // May switch the rules marked for the super administrator.
    void setIsAdmin(bool on) { m_isAdmin = on; }

    bool isGroupTab() const;
    void setGroupTab(bool on);
    // "Добавить выбранные права" is chosen (else "Отнять выбранные права").
    bool addsSelected() const;
    // The rights filter's form: the group tab, locked; no radio buttons, auto-save or applying to all;
    // every rule unticked; the save button reads "Фильтровать".
    void setFilterForm();

    // "&Сохранить" (BitBtn1), and the two wide buttons the user administration names and binds.
    QPushButton* saveButton() const { return m_save; }
    QPushButton* templateButton() const { return m_template; }
    QPushButton* allUsersButton() const { return m_allUsers; }

    const RightsTree& tree() const { return m_tree; }
    QTreeWidget* treeView() const { return m_view; }

    // The popup menu's commands.
    void createRule(bool asChild);
    void editRule();
    void deleteRules();
    void saveTree();
    void showRightsString();
    // A double-click on a node: switches a rule (and saves when auto-save is on).
    void VirtualTreeDblClick(QTreeWidgetItem* item);

signals:
    // The tab changed (true: the group tab).
    void tabChanged(bool groupTab);

private:
    void loadTree();
    void rebuild();
    void repaintStates();
    void paintItem(QTreeWidgetItem* item, const RightsNode& node);
    NodePath pathOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemAt(const NodePath& path) const;
    QList<NodePath> selectedPaths() const;
    void TabSet1Change(int index);
    void dropOn(QTreeWidgetItem* target);

    session::TFDB& m_fdb;
    RightsTree m_tree;
    QByteArray m_stored; // f1: the tree as stored
    bool m_storedRead = false;
    int m_currentInterface = 0;
    bool m_isAdmin = false;

    RightsTreeView* m_view;
    QTabBar* m_tabs;
    QPushButton* m_save;
    QPushButton* m_template;
    QPushButton* m_allUsers;
    QRadioButton* m_add;
    QRadioButton* m_remove;
    QCheckBox* m_autosave;
    QMenu* m_popup;
};

} // namespace vorlan::access

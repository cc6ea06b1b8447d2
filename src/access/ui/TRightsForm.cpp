/*
 * Implements the rule dialog, the tree control and the rights window. The window keeps the rules
 * in m_tree and mirrors them in the QTreeWidget, finding items and nodes by NodePath index lists
 * (pathOf, itemAt). A command changes m_tree, then either rebuilds every item when the shape
 * changed or repaints the items in place when only names or states changed. The stored bytes are
 * cached in m_stored once a read succeeds, so a reload (loadTree) re-parses that cache, and
 * saveTree refreshes it. Tab changes put the tree into or out of group mode and swap which
 * controls are shown.
 */
#include "access/ui/TRightsForm.h"

#include "widgets/DialogRunner.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace vorlan::access {

namespace {
// The state column colours only rule nodes: green when Enabled, red when not. Group nodes keep the
// default colour.
const QColor kAllowedColor(0, 128, 0);
const QColor kDeniedColor(Qt::red);
} // namespace

// ---- the rule dialog

TNewRigthsform::TNewRigthsform(QWidget* parent)
    : QDialog(parent), m_name(new QLineEdit(this)), m_entries(new QLineEdit(this)),
      m_defaultAllowed(new QCheckBox(QStringLiteral("по умолчанию РАЗРЕШЕНО"), this)),
      m_superAdmin(new QCheckBox(QStringLiteral("Только для SuperAdmina"), this)) {
    setObjectName(QStringLiteral("NewRigthsform"));
    setWindowTitle(QStringLiteral("Укажите параметры класса"));
    m_name->setObjectName(QStringLiteral("Edit2"));
    m_entries->setObjectName(QStringLiteral("Edit1"));
    m_entries->setToolTip(codeLegend());
    m_defaultAllowed->setObjectName(QStringLiteral("CheckBox1"));
    m_superAdmin->setObjectName(QStringLiteral("CheckBox2"));

    // The dialog has only an OK button, so it is left without saving through QDialog's own close
    // or Escape handling.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    // The button box's accepted signal goes to the accept override below, so OK always passes
    // through the check.
    connect(buttons, &QDialogButtonBox::accepted, this, &TNewRigthsform::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Наименование правила"), this));
    layout->addWidget(m_name);
    layout->addWidget(new QLabel(QStringLiteral("Наименование классов через \",\""), this));
    layout->addWidget(m_entries);
    layout->addWidget(m_defaultAllowed);
    layout->addWidget(m_superAdmin);
    layout->addWidget(buttons);
    resize(520, 220);
}

// The lines are joined with \r\n so that the tooltip shows one code per line.
QString TNewRigthsform::codeLegend() {
    return QStringLiteral("0 - Visible - false\r\n6 - Visible - true\r\n7 - Enabled - true\r\n1 - Enabled - "
                          "false\r\n2 - TDBGridEh.alopInserteh\r\n3 - TDBGridEh.alopUpdateeh\r\n4 - "
                          "TDBGridEh.alopDeleteeh\r\n5 - ReadOnly");
}

void TNewRigthsform::showRule(const TrightData& rule) {
    m_name->setText(rule.Text);
    // The entries are shown in the same string form that editRule later passes back to Create.
    m_entries->setText(rule.GetString());
    m_defaultAllowed->setChecked(rule.DefEnabled);
    // isadmin is an int, and any non-zero value ticks the box.
    m_superAdmin->setChecked(rule.isadmin != 0);
}

QString TNewRigthsform::ruleName() const {
    return m_name->text();
}

QString TNewRigthsform::ruleEntries() const {
    return m_entries->text();
}

bool TNewRigthsform::defaultAllowed() const {
    return m_defaultAllowed->isChecked();
}

bool TNewRigthsform::superAdminOnly() const {
    return m_superAdmin->isChecked();
}

void TNewRigthsform::accept() {
    // A non-empty message from ruleProblem keeps the dialog open with a warning, so ExecDialog
    // returns Accepted only for text that ruleProblem lets through.
    const QString problem = ruleProblem(ruleName(), ruleEntries());
    if (!problem.isEmpty()) {
        widgets::ShowWarning(windowTitle(), problem, this);
        return;
    }
    QDialog::accept();
}

// ---- the tree control

void RightsTreeView::dropEvent(QDropEvent* event) {
    // The window moves the nodes in its tree and shows it again; the control moves nothing itself.
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The event is accepted with IgnoreAction and the base dropEvent is never called. This way the
    // view itself neither moves nor removes the dragged rows, and the items change only when the
    // window rebuilds them.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // A drop on empty space has no target item and does nothing.
    if (target) emit nodesDropped(target);
}

// ---- the window

TRightsForm::TRightsForm(session::TFDB& fdb, QWidget* parent)
    : QDialog(parent), m_fdb(fdb), m_view(new RightsTreeView(this)), m_tabs(new QTabBar(this)),
      m_save(new QPushButton(QStringLiteral("&Сохранить"), this)), m_template(new QPushButton(this)),
      m_allUsers(new QPushButton(this)),
      m_add(new QRadioButton(QStringLiteral("Добавить выбранные права"), this)),
      m_remove(new QRadioButton(QStringLiteral("Отнять выбранные права"), this)),
      m_autosave(new QCheckBox(QStringLiteral("Автосохранение"), this)), m_popup(new QMenu(this)) {
    setObjectName(QStringLiteral("RightsForm"));
    setWindowTitle(QStringLiteral("Права пользователей"));

    m_view->setObjectName(QStringLiteral("VirtualTree"));
    m_view->setColumnCount(2);
    m_view->setHeaderLabels({QStringLiteral("Правило"), QStringLiteral("Состояние")});
    // Column 0 takes the spare width, and the state column stays 110 pixels wide.
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_view->header()->resizeSection(1, 110);
    // Several nodes may be selected at once, for deleting or dragging them together.
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setDragDropMode(QAbstractItemView::InternalMove);
    // A double-click switches a rule, so it must not also collapse or expand a group.
    m_view->setExpandsOnDoubleClick(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { VirtualTreeDblClick(item); });
    connect(m_view, &RightsTreeView::nodesDropped, this, &TRightsForm::dropOn);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });

    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds one named menu action and connects it to the given callable. Because `slot` is auto,
    // each command's lambda can be passed as it is.
    const auto command = [this](const char* name, const QString& caption, auto slot) {
        QAction* action = m_popup->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
    };
    command("N1", QStringLiteral("Создать в текущей группе"), [this] { createRule(false); });
    command("N2", QStringLiteral("Создать подгруппу"), [this] { createRule(true); });
    command("N3", QStringLiteral("Редактировать"), [this] { editRule(); });
    command("N4", QStringLiteral("Удалить"), [this] { deleteRules(); });
    command("N5", QStringLiteral("Сохранить изменения"), [this] { saveTree(); });
    command("N6", QStringLiteral("Показать строку прав"), [this] { showRightsString(); });

    m_tabs->setObjectName(QStringLiteral("TabSet1"));
    m_tabs->addTab(QStringLiteral("Индивидуальные права"));
    m_tabs->addTab(QStringLiteral("Групповое изменение прав"));
    // The "tag" property holds the tab that TabSet1Change last applied, and isGroupTab reads it.
    // It starts at 0, the individual tab.
    m_tabs->setProperty("tag", 0);
    connect(m_tabs, &QTabBar::currentChanged, this, &TRightsForm::TabSet1Change);

    m_save->setObjectName(QStringLiteral("BitBtn1"));
    m_template->setObjectName(QStringLiteral("BitBtn3"));
    m_allUsers->setObjectName(QStringLiteral("BitBtn4"));
    m_add->setObjectName(QStringLiteral("RadioButton1"));
    m_remove->setObjectName(QStringLiteral("RadioButton2"));
    m_add->setChecked(true);
    // The add and remove choices show only on the group tab, and adding is the default.
    m_add->hide();
    m_remove->hide();
    m_autosave->setObjectName(QStringLiteral("autosave"));
    // Auto-save starts on. It is switched off on entering the group tab and in the filter form.
    m_autosave->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_view, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(m_add);
    options->addWidget(m_remove);
    options->addStretch();
    options->addWidget(m_autosave);
    options->addWidget(m_save);
    layout->addLayout(options);
    layout->addWidget(m_template);
    layout->addWidget(m_allUsers);
    resize(560, 640);

    // The tree is loaded while m_currentInterface is still 0.
    loadTree();
}

void TRightsForm::loadTree() {
    // The database is read only until one read succeeds. After a failed read the error is shown,
    // and the cache keeps its previous content, which is empty at first, and is still parsed
    // below.
    if (!m_storedRead) {
        try {
            m_stored = loadRightsTreeBytes(m_fdb);
            m_storedRead = true;
        } catch (const std::exception& e) {
            widgets::ShowDatabaseError(e, this);
        }
    }
    const std::optional<RightsTree> tree = readRightsTree(m_stored);
    // If the bytes cannot be parsed, the warning is shown and an empty tree is used instead.
    if (!tree)
        widgets::ShowWarning(
            windowTitle(), QStringLiteral("Сохранённое дерево прав повреждено; начато пустое дерево."), this);
    // Every reload replaces m_tree, which drops any rule states and unsaved edits.
    m_tree = tree.value_or(RightsTree());
    rebuild();
}

void TRightsForm::setCInterface(int value) {
    // The same value returns early, so states already set are kept. A new value reloads the tree
    // and clears them.
    if (value == m_currentInterface) return;
    m_currentInterface = value;
    loadTree();
}

void TRightsForm::SetRigths(const QString& rights, int currentInterface) {
    // The interface is set first, because a reload would wipe the states applied next. The shape
    // does not change, so a repaint is enough.
    setCInterface(currentInterface);
    access::SetRigths(m_tree, rights);
    repaintStates();
}

QString TRightsForm::GetRight() const {
    return access::GetRight(m_tree);
}

QString TRightsForm::GetSelectedRight() const {
    return access::GetSelectedRight(m_tree);
}

db::Statement TRightsForm::GetSelectedRightasSQLFilter(const QString& fieldsname) const {
    return access::GetSelectedRightasSQLFilter(m_tree, fieldsname);
}

void TRightsForm::ClearRights() {
    access::ClearRights(m_tree);
    repaintStates();
}

bool TRightsForm::isGroupTab() const {
    // This reads the applied tab from "tag", not the bar's current index.
    return m_tabs->property("tag").toInt() == 1;
}

void TRightsForm::setGroupTab(bool on) {
    // Changing the index fires currentChanged and so runs TabSet1Change. Setting the index the bar
    // already has does nothing.
    m_tabs->setCurrentIndex(on ? 1 : 0);
}

bool TRightsForm::addsSelected() const {
    return m_add->isChecked();
}

void TRightsForm::setFilterForm() {
    // The group tab is entered first, and that step shows the radio buttons. They are hidden again
    // next, and the bar is disabled so the individual tab cannot be chosen.
    setGroupTab(true);
    m_tabs->setEnabled(false);
    m_add->hide();
    m_remove->hide();
    m_autosave->setChecked(false);
    m_autosave->hide();
    m_allUsers->hide();
    ClearRights();
    m_save->setText(QStringLiteral("Фильтровать"));
}

void TRightsForm::TabSet1Change(int index) {
    // The check against "tag" makes the method do nothing when the tab already applied is chosen
    // again.
    if (index == m_tabs->property("tag").toInt()) return;
    m_tabs->setProperty("tag", index);
    const bool group = index == 1;
    if (group) {
        enterGroupTab(m_tree);
        // The box stays unticked after returning to the individual tab, so the user must tick
        // auto-save again.
        m_autosave->setChecked(false);
    } else {
        leaveGroupTab(m_tree);
    }
    m_template->setVisible(!group);
    m_autosave->setVisible(!group);
    m_add->setVisible(group);
    m_remove->setVisible(group);
    repaintStates();
    emit tabChanged(group);
}

// ---- the tree shown

void TRightsForm::paintItem(QTreeWidgetItem* item, const RightsNode& node) {
    item->setText(0, node.rule.Text);
    // The state text depends on the tab applied, so every tab change repaints.
    item->setText(1, ruleStateText(node, isGroupTab()));
    if (!node.isGroup()) item->setForeground(1, node.rule.Enabled ? kAllowedColor : kDeniedColor);
}

void TRightsForm::rebuild() {
    m_view->clear();
    // The walker is a std::function so the lambda can call itself for each level of children.
    const std::function<void(QTreeWidgetItem*, const QList<RightsNode>&)> add =
        [&](QTreeWidgetItem* parent, const QList<RightsNode>& nodes) {
            for (const RightsNode& node : nodes) {
                auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_view);
                paintItem(item, node);
                add(item, node.children);
            }
        };
    add(nullptr, m_tree);
    // rebuild loses the selection and the current item. Callers that need the current item set it
    // again afterwards, as createRule does.
    m_view->expandAll();
}

void TRightsForm::repaintStates() {
    // Walks the items alongside m_tree by index and repaints them in place, which keeps selection
    // and expansion. It assumes the items match the tree's shape and stops a level at the first
    // missing item.
    const std::function<void(QTreeWidgetItem*, const QList<RightsNode>&)> paint =
        [&](QTreeWidgetItem* parent, const QList<RightsNode>& nodes) {
            for (int i = 0; i < nodes.size(); ++i) {
                QTreeWidgetItem* item = parent ? parent->child(i) : m_view->topLevelItem(i);
                if (!item) return;
                paintItem(item, nodes[i]);
                paint(item, nodes[i].children);
            }
        };
    paint(nullptr, m_tree);
}

NodePath TRightsForm::pathOf(const QTreeWidgetItem* item) const {
    NodePath path;
    // Climbs to the top and prepends each item's index among its siblings. For example, child 2 of
    // top-level item 1 gives {1, 2}.
    for (; item; item = item->parent())
        path.prepend(item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                                    : m_view->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)));
    return path;
}

QTreeWidgetItem* TRightsForm::itemAt(const NodePath& path) const {
    QTreeWidgetItem* item = nullptr;
    // Follows the indices from the top level down, so {1, 2} gives child 2 of top-level item 1. An
    // empty path gives nullptr.
    for (const int i : path)
        item = item ? item->child(i) : m_view->topLevelItem(i);
    return item;
}

QList<NodePath> TRightsForm::selectedPaths() const {
    QList<NodePath> paths;
    // Paths come in the order of selectedItems and are handed to removeNodes or moveNodes.
    for (const QTreeWidgetItem* item : m_view->selectedItems())
        paths.append(pathOf(item));
    return paths;
}

// ---- clicks and commands

void TRightsForm::VirtualTreeDblClick(QTreeWidgetItem* item) {
    RightsNode* node = nodeAt(m_tree, pathOf(item));
    // A node that canSwitchRule refuses (checked with m_isAdmin), or a path without a node, is
    // left as it is.
    if (!node || !canSwitchRule(*node, m_isAdmin)) return;
    node->rule.Enabled = !node->rule.Enabled;
    paintItem(item, *node);
    // The state is saved by clicking m_save, so whatever is bound to that button runs. This
    // happens only when the auto-save box is both shown and ticked, which is never on the group
    // tab.
    if (m_autosave->isVisible() && m_autosave->isChecked()) m_save->click();
}

void TRightsForm::createRule(bool asChild) {
    TNewRigthsform dialog(this);
    // Nothing is added if the dialog is not accepted.
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    const QTreeWidgetItem* current = m_view->currentItem();
    // The current item is the insertion point only when it is also selected. Otherwise addNode
    // receives an empty path.
    const NodePath selected = current && current->isSelected() ? pathOf(current) : NodePath();
    const NodePath added = addNode(
        m_tree, selected, asChild,
        makeRule(dialog.ruleName(), dialog.ruleEntries(), dialog.defaultAllowed(), dialog.superAdminOnly()));
    rebuild();
    // addNode returns the new node's path, and that path finds its fresh item after the rebuild.
    m_view->setCurrentItem(itemAt(added));
}

void TRightsForm::editRule() {
    QTreeWidgetItem* current = m_view->currentItem();
    RightsNode* node = current ? nodeAt(m_tree, pathOf(current)) : nullptr;
    if (!node) return;
    TNewRigthsform dialog(this);
    dialog.showRule(node->rule);
    if (widgets::ExecDialog(dialog) != QDialog::Accepted) return;
    // Create remakes the rule from the entries and the name, so the current state is saved first
    // and restored afterwards.
    const bool enabled = node->rule.Enabled;
    node->rule.Create(dialog.ruleEntries(), dialog.ruleName());
    node->rule.DefEnabled = dialog.defaultAllowed();
    node->rule.isadmin = dialog.superAdminOnly() ? 1 : 0;
    node->rule.Enabled = enabled;
    // Only names and flags changed, so only this item is repainted.
    paintItem(current, *node);
}

void TRightsForm::deleteRules() {
    // Every selected node is removed without asking first.
    removeNodes(m_tree, selectedPaths());
    rebuild();
}

void TRightsForm::saveTree() {
    try {
        saveRightsTree(m_fdb, m_tree);
        // The cache is updated only after saving to the database succeeds, so a later reload
        // re-parses the saved tree without reading the database again. If saving fails, the cache
        // is left unchanged.
        m_stored = writeRightsTree(m_tree);
        m_storedRead = true;
    } catch (const std::exception& e) {
        widgets::ShowDatabaseError(e, this);
    }
}

void TRightsForm::showRightsString() {
    widgets::ShowMessage(GetRight(), this);
}

void TRightsForm::dropOn(QTreeWidgetItem* target) {
    // When moveNodes refuses the move, both the tree and the items stay as they were.
    if (!moveNodes(m_tree, selectedPaths(), pathOf(target))) return;
    rebuild();
}

} // namespace vorlan::access

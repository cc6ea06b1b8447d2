#include "access/ui/ApplyRights.h"

#include "access/RightsString.h"
#include "widgets/AllowedOperations.h"
#include "widgets/MessageBox.h"

#include <QCoreApplication>
#include <QList>
#include <QMenu>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vorlan::access {

namespace {

// The reason a code could not be applied, when it could not.
using Failure = std::optional<QString>;

// A menu stands for its entry in the menu above it: showing, hiding, enabling and disabling go to
// that entry (the menu's own visibility is only its pop-up state).
QObject* propertyTarget(QObject* object) {
    auto* menu = qobject_cast<QMenu*>(object);
    return menu ? menu->menuAction() : object;
}

// Sets the property `name` of `target`, which is `component` itself or the object standing for it.
Failure writeProperty(QObject* component, QObject* target, const char* name, bool value) {
    const QMetaObject* meta = target->metaObject();
    const int index = meta->indexOfProperty(name);
    const auto failure = [&](const QString& what) {
        return QStringLiteral("компонент %1 (%2): %3")
            .arg(component->objectName(), QLatin1String(component->metaObject()->className()), what);
    };
    if (index < 0) return failure(QStringLiteral("нет свойства %1").arg(QLatin1String(name)));
    const QMetaProperty property = meta->property(index);
    if (!property.isWritable() || !property.write(target, value))
        return failure(QStringLiteral("свойство %1 не изменяется").arg(QLatin1String(name)));
    return std::nullopt;
}

void removeGridOperation(QObject* object, widgets::Operation operation) {
    auto* grid = dynamic_cast<widgets::IAllowedOperations*>(object);
    if (!grid || object->metaObject() != &grid->gridMetaObject()) return;
    grid->setAllowedOperations(grid->allowedOperations() & ~widgets::Operations(operation));
}

Failure applyCode(QObject* object, const QString& code) {
    QObject* const shown = propertyTarget(object);
    if (code == QLatin1String("0")) return writeProperty(object, shown, "visible", false);
    if (code == QLatin1String("6")) return writeProperty(object, shown, "visible", true);
    if (code == QLatin1String("1")) return writeProperty(object, shown, "enabled", false);
    if (code == QLatin1String("7")) return writeProperty(object, shown, "enabled", true);
    if (code == QLatin1String("5")) return writeProperty(object, object, "readOnly", true);
    if (code == QLatin1String("2"))
        removeGridOperation(object, widgets::Operation::Insert);
    else if (code == QLatin1String("3"))
        removeGridOperation(object, widgets::Operation::Update);
    else if (code == QLatin1String("4"))
        removeGridOperation(object, widgets::Operation::Delete);
    return std::nullopt;
}

Failure applyEntries(QObject* object, const QString& workingList) {
    for (const QString& code : RightsEntryCodes(workingList, object->objectName().toLower())) {
        if (Failure failure = applyCode(object, code)) return failure;
    }
    return std::nullopt;
}

} // namespace

bool ApllyRights(QObject* parent, const QString& rights, const QString& formName) {
    if (!parent || rights.isEmpty()) return true;
    const QString section = (formName.isEmpty() ? parent->objectName() : formName).toLower();
    const QString workingList = RightsWorkingList(rights, section);

    // Pending events run while we walk, and may delete objects (even the window): hold guarded pointers.
    const QPointer<QObject> window(parent);
    QList<QPointer<QObject>> objects;
    for (QObject* child : parent->findChildren<QObject*>())
        objects.append(child);

    for (qsizetype i = objects.size() - 1; i >= 0; --i) {
        QObject* object = objects[i].data();
        if (object && !object->objectName().isEmpty()) {
            if (Failure failure = applyEntries(object, workingList)) {
                widgets::ShowMessage(QStringLiteral("Ошибка при инициализации прав ") + *failure,
                                     qobject_cast<QWidget*>(window.data()));
                return false;
            }
        }
        if (i % 10 == 0) {
            QCoreApplication::processEvents();
            if (!window) return true;
        }
    }
    return true;
}

} // namespace vorlan::access

#pragma once
// Lists that logic builds as (caption, value) pairs go into a combo box through this.

#include <QComboBox>
#include <QString>
#include <QVariant>

#include <functional>

namespace vorlan::widgets {

// Adds each (caption, value) it is called with to the box, the value as the item's data; without a
// box it adds nothing.
inline std::function<void(const QString&, const QVariant&)> itemsOf(QComboBox* box) {
    return [box](const QString& caption, const QVariant& value) {
        if (box) box->addItem(caption, value);
    };
}

} // namespace vorlan::widgets

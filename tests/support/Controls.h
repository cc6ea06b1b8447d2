#pragma once
// Windows keep their controls to themselves; a test reaches one by its object name, as the rights do.
#include <QObject>

#include <gtest/gtest.h>

namespace vorlan::testing {

// The window's control of that name and type; null, with a test failure, when there is none.
template <class T> T* control(const QObject& window, const char* name) {
    T* control = window.findChild<T*>(QLatin1String(name));
    if (!control) ADD_FAILURE() << "no control " << name << " of that type";
    return control;
}

} // namespace vorlan::testing

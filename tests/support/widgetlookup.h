#pragma once

#include <QObject>
#include <QString>

// The widget of that type and object name below parent, as the window names its controls; null
// when there is none.
template <typename Widget> Widget *child(const QObject &parent, const QString &name) {
    return parent.findChild<Widget *>(name);
}

#pragma once

// Reading every property a manager publishes, to catch a value that changes without its notify
// signal: the slip a setter makes when it compares or assigns the wrong member.

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

class QObject;

namespace TestSupport {

// The values of the properties the object's own class declares, by name.
QVariantMap ownPropertyValues(const QObject &object);

// The properties whose values differ between before and after although their notify signal is
// not among the emitted signal names, each as "name (signal)".
QStringList changedWithoutNotify(const QObject &object, const QVariantMap &before, const QVariantMap &after,
                                 const QSet<QByteArray> &emittedSignals);

} // namespace TestSupport

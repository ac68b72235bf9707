#pragma once

// Reading every property an object publishes, and recording its notify signals, to catch a
// value that changes without its notify signal, a notify sent before the member changed (the
// value read at the notify is stale), and a notify that announces nothing: the slips a setter
// makes when it compares or assigns the wrong member, or emits in the wrong place.

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace TestSupport {

// The values of the properties the object's own class declares, by name.
QVariantMap ownPropertyValues(const QObject &object);

// Watches the notify signals of the properties the object's own class declares.
class NotifyRecorder : public QObject
{
    Q_OBJECT

public:
    explicit NotifyRecorder(QObject *object);

    // The notify signal's name of a property; empty when it has none.
    QString notifyOf(const QString &property) const;
    // Properties whose value now differs from the one last announced (at their notify, or when
    // recording began), each as "name (signal)": changed silently, or changed after the notify.
    QStringList unannouncedChanges() const;
    // Starts counting again from the values as they are now.
    void clear();

    QHash<QString, int> counts;        // notify signal name -> emissions
    QVariantMap seen;                  // property name -> value read at its notify
    QStringList notifiesWithoutChange; // a notify whose properties all read as before

private Q_SLOTS:
    void record();

private:
    QObject *m_object;
    QHash<QString, QStringList> m_propertiesOf; // notify signal name -> its properties
    QVariantMap m_announced;
};

} // namespace TestSupport

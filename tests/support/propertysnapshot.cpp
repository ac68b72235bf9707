/*
 * Compares an object's property values at different moments to find changes and signals that do
 * not belong together. The constructor takes a first snapshot and connects one slot to the notify
 * signals. record() then moves the snapshot forward for the properties of the signal that fired,
 * and unannouncedChanges() lists what differs from it at the time of the call.
 */
#include "propertysnapshot.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace TestSupport {

QVariantMap ownPropertyValues(const QObject &object)
{
    const QMetaObject *meta = object.metaObject();
    QVariantMap values;
    // Starting at propertyOffset() leaves out inherited properties such as QObject's objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        values.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(&object));
    return values;
}

NotifyRecorder::NotifyRecorder(QObject *object)
    : m_object(object)
    , m_announced(ownPropertyValues(*object))
{
    const QMetaObject *meta = object->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("record()"));
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.hasNotifySignal())
            continue;
        const QString signal = QString::fromLatin1(property.notifySignal().name());
        // Properties may share a notify signal; a second connection would run record() twice per
        // emission and double the count.
        if (!m_propertiesOf.contains(signal))
            connect(object, property.notifySignal(), this, slot);
        m_propertiesOf[signal].append(QString::fromLatin1(property.name()));
    }
}

QString NotifyRecorder::notifyOf(const QString &property) const
{
    for (auto it = m_propertiesOf.cbegin(); it != m_propertiesOf.cend(); ++it) {
        if (it.value().contains(property))
            return it.key();
    }
    return {};
}

QStringList NotifyRecorder::unannouncedChanges() const
{
    const QVariantMap now = ownPropertyValues(*m_object);
    QStringList changes;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (m_announced.value(it.key()) != it.value())
            changes.append(QStringLiteral("%1 (%2)").arg(it.key(), notifyOf(it.key())));
    }
    return changes;
}

void NotifyRecorder::clear()
{
    counts.clear();
    seen.clear();
    notifiesWithoutChange.clear();
    m_announced = ownPropertyValues(*m_object);
}

void NotifyRecorder::record()
{
    // senderSignalIndex() means something only while a signal is calling this slot.
    const QString signal = QString::fromLatin1(m_object->metaObject()->method(senderSignalIndex()).name());
    ++counts[signal];
    bool changed = false;
    for (const QString &property : m_propertiesOf.value(signal)) {
        const QVariant value = m_object->property(property.toLatin1().constData());
        seen.insert(property, value);
        // Compared before the insert below overwrites the old value. One changed property is
        // enough to justify a shared signal.
        changed = changed || m_announced.value(property) != value;
        m_announced.insert(property, value);
    }
    if (!changed)
        notifiesWithoutChange.append(signal);
}

} // namespace TestSupport

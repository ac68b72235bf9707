#include "propertysnapshot.h"

#include <QMetaProperty>
#include <QObject>

namespace TestSupport {

QVariantMap ownPropertyValues(const QObject &object)
{
    const QMetaObject *meta = object.metaObject();
    QVariantMap values;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        values.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(&object));
    return values;
}

QStringList changedWithoutNotify(const QObject &object, const QVariantMap &before, const QVariantMap &after,
                                 const QSet<QByteArray> &emittedSignals)
{
    const QMetaObject *meta = object.metaObject();
    QStringList silent;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (before.value(name) == after.value(name))
            continue;
        const QByteArray signal = property.hasNotifySignal() ? property.notifySignal().name() : QByteArray();
        if (!emittedSignals.contains(signal))
            silent.append(QStringLiteral("%1 (%2)").arg(name, QString::fromLatin1(signal)));
    }
    return silent;
}

} // namespace TestSupport

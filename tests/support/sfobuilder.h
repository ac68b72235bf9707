#pragma once

// Builds param.sfo bytes for fixtures: little-endian header, key table, data table.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace TestSupport {

struct SfoField
{
    QString key;
    QVariant value; // an integer becomes format 0x0404, anything else UTF-8 text 0x0204
};

QByteArray buildParamSfo(const QList<SfoField> &fields);

// The usual fields of a game's param.sfo.
QByteArray buildGameParamSfo(const QString &titleId, const QString &appVersion = QStringLiteral("01.00"));

} // namespace TestSupport

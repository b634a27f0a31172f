#pragma once
#include "db/TableDef.h"

#include <QVariant>

// Checks on record values that the services' input rules share.

// Null, or a text that is empty once trimmed: what a required input refuses.
inline bool isBlank(const Record &r, const QString &column)
{
    const QVariant v = r.value(column);
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

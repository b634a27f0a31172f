#pragma once
#include "db/DbError.h"

// A refused input: the message for the operator and the field it concerns
// (a column or input name), so an editor can put the focus there.
class InputError : public RuleError {
public:
    InputError(const QString &message, const QString &field) : RuleError(message), m_field(field) {}
    QString field() const { return m_field; }

private:
    QString m_field;
};

#pragma once
#include "db/InputError.h"

#include <QString>
#include <functional>

// The message of the rule a service refused (and the field it names), or
// an empty text when the work went through.
inline QString refusal(const std::function<void()> &work, QString *field = nullptr)
{
    try {
        work();
    } catch (const InputError &e) {
        if (field) *field = e.field();
        return e.message();
    } catch (const RuleError &e) {
        return e.message();
    }
    return {};
}

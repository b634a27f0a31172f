#pragma once
#include "db/InputError.h"

#include <QString>
#include <functional>

// The operator's message of the rule that refused `fn` (empty when nothing
// was refused), and the field an InputError names.
inline QString refusal(const std::function<void()> &fn, QString *field = nullptr)
{
    try {
        fn();
    } catch (const InputError &e) {
        if (field) *field = e.field();
        return e.message();
    } catch (const RuleError &e) {
        return e.message();
    }
    return {};
}

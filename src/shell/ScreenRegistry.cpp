/*
 * Keeps one process-wide table of screens keyed by class name: add inserts or replaces an entry,
 * find returns a pointer into the table or nullptr, and classNames lists keys sorted.
 */
#include "shell/ScreenRegistry.h"

ScreenRegistry &ScreenRegistry::instance()
{
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::add(const ScreenInfo &info) { m_screens.insert(info.className, info); }

const ScreenInfo *ScreenRegistry::find(const QString &className) const
{
    auto it = m_screens.constFind(className);
    // The pointer points into the hash, so it is only good until the next add or clear.
    return it == m_screens.constEnd() ? nullptr : &it.value();
}

QStringList ScreenRegistry::classNames() const
{
    QStringList names = m_screens.keys();
    names.sort();
    return names;
}

void ScreenRegistry::clear() { m_screens.clear(); }

/*
 * Installs a message handler for its lifetime that stores every shown box. It returns `answer` for
 * questions and true for everything else. The destructor restores an accept-all handler, not
 * whatever was installed before.
 */
#pragma once
#include "ui/Messages.h"

#include <QList>
#include <QStringList>

// Records the message boxes a test causes and answers questions with `answer`.
struct MessageRecorder {
    QList<Messages::Shown> shown;
    bool answer = true;

    MessageRecorder()
    {
        Messages::setHandler([this](const Messages::Shown &s) {
            shown << s;
            return s.question ? answer : true;
        });
    }
    ~MessageRecorder()
    {
        Messages::setHandler([](const Messages::Shown &) { return true; });
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &s : shown) out << s.text;
        return out;
    }
    bool saw(const QString &text) const { return texts().contains(text); }
};

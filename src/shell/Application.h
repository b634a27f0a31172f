#pragma once
#include <QApplication>

#include <exception>

// The program's application object. No exception leaves an event handler or
// a slot of any window: every event passes through notify(), which catches
// what a screen did not handle, logs it in the day's error log, shows it in
// the general error box and lets the program run on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Logs and shows an error no screen handled. `where` names the object whose
// event failed. While one such error box is open, further errors are only
// logged (an error while painting would otherwise open a box per repaint).
void ReportUnhandledError(const std::exception &e, const QObject *where);

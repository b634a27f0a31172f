#pragma once
#include "core/LoginService.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The login screen: the operator list, the password and the two buttons.
// Closes with Accepted once the operator is in (or the terminal check
// refused them: DM_data->LoggedIn is then false) and with Rejected when
// the program must end (exit, third wrong password, version mismatch).
class TFrm_login : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_login(const Database &db, QWidget *parent = nullptr);

    // True when the program must end whatever the dialog's result.
    bool terminated() const { return m_terminated; }
    int failures() const { return m_attempt.failures(); }
    // The administrator logged in with the default password: a new one is
    // set before the main window opens.
    bool passwordChangeRequired() const { return m_attempt.passwordChangeRequired(); }

public slots:
    void RzBitBtn1Click();   // log in
    void RzBitBtn2Click();   // exit

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void idExit();

    Database m_db;
    LoginService::Attempt m_attempt;
    bool m_shown = false;
    bool m_terminated = false;
    QComboBox *m_id = nullptr;
    QLineEdit *m_pwd = nullptr;
};

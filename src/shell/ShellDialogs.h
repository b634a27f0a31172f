#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

// The small screens of the main window: change password, feedback, the
// announcement editor and the about box.

class Tfrm_changepwd : public QDialog {
    Q_OBJECT
public:
    // firstLogin: the administrator's first login with the default password.
    // Only their own row is offered, the default password is refused, and
    // the window closes with Accepted once a new password is set.
    explicit Tfrm_changepwd(QWidget *parent = nullptr, bool firstLogin = false);
    void selectRow(int row);   // RzDBGrid1CellClick
    void sortByColumn(int column);   // RzDBGrid1TitleClick

public slots:
    void btnOkClick();

private:
    void FormCreate();
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_user = nullptr, *m_old = nullptr, *m_new = nullptr, *m_confirm = nullptr;
    QString m_userId;
    bool m_firstLogin = false;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

class TFrmYijian : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYijian(QWidget *parent = nullptr);
public slots:
    void btnOkClick();
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
private:
    QLineEdit *m_client = nullptr, *m_contact = nullptr, *m_tel = nullptr, *m_qq = nullptr;
    QPlainTextEdit *m_notes = nullptr;
};

class TFrmTonggao : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTonggao(QWidget *parent = nullptr);
    ~TFrmTonggao() override;
public slots:
    void btnSaveClick();
private:
    QPlainTextEdit *m_text = nullptr;
};

class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget *parent = nullptr);
};

// A bold caption label, the font grown by the given points.
QLabel *makeTitleLabel(QWidget *parent, const QString &text, int grow);
// A masked password box of the login and change-password screens.
QLineEdit *passwordEdit(QWidget *parent, const QString &name);

// Adds the screens above to the ScreenRegistry.
void registerShellScreens();

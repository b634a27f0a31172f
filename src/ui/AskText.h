#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Small input window: the caption and the first label show the title, the
// second label the prompt, one box holds the text. "确认" takes the text as
// typed when it is not blank; "取消" or closing gives nothing.
class TFrmInsert : public QDialog {
    Q_OBJECT
public:
    TFrmInsert(const QString &title, const QString &prompt, const QString &initial, QWidget *parent = nullptr);

    // The accepted text; empty unless "确认" accepted it.
    QString text() const { return m_result; }

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void btnOkClick();

private:
    QString m_result;
};

// Asks for one line of text; empty when cancelled.
QString AskText(const QString &title, const QString &prompt, const QString &initial = {}, QWidget *parent = nullptr);

// Tests of screens that ask for text answer here instead of a window
// (title, prompt, initial text → answer). An empty function restores the window.
using AskTextHandler = std::function<QString(const QString &, const QString &, const QString &)>;
void setAskTextHandler(AskTextHandler handler);

/*
 * A modal one-line text prompt, and AskText, which shows it unless a handler has been installed
 * through setAskTextHandler. The dialog keeps the text only when "确认" is pressed with something
 * other than blanks.
 */
#include "ui/AskText.h"
#include "ui/Widgets.h"
#include "ui/Messages.h"
#include "ui/FormStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
AskTextHandler &handlerRef()
{
    // One handler for the whole program, empty until setAskTextHandler is called.
    static AskTextHandler h;
    return h;
}
} // namespace

void setAskTextHandler(AskTextHandler handler) { handlerRef() = std::move(handler); }

TFrmInsert::TFrmInsert(const QString &title, const QString &prompt, const QString &initial, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmInsert"));
    setWindowTitle(title);
    setModal(true);

    Label1 = new QLabel(title, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = new QLabel(prompt, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(initial, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2->setBuddy(Edit1);
    // Named after the prompt, or after the title when the prompt gives no label text.
    Edit1->setAccessibleName(accessibleLabelText(prompt).isEmpty() ? accessibleLabelText(title) : accessibleLabelText(prompt));
    Edit1->setMinimumWidth(300);
    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Default button, so Enter in the box runs the same check as clicking it.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Edit1);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TFrmInsert::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitFormStyle(this);
    // The initial text is selected so that typing replaces it.
    Edit1->selectAll();
    Edit1->setFocus();
}

void TFrmInsert::btnOkClick()
{
    const QString typed = Edit1->text();
    // Blankness is judged on the trimmed text, but the text kept is exactly as typed, spaces
    // included.
    if (typed.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("请输入内容后保存！"), QMessageBox::Information, this);
        Edit1->setFocus();
        return;
    }
    m_result = typed;
    accept();
}

QString AskText(const QString &title, const QString &prompt, const QString &initial, QWidget *parent)
{
    // A handler answers in place of the window, and its answer is returned unchanged.
    if (handlerRef()) return handlerRef()(title, prompt, initial);
    TFrmInsert dialog(title, prompt, initial, parent);
    // Cancelling or closing returns an empty string, which callers cannot tell from an empty
    // answer.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.text();
}

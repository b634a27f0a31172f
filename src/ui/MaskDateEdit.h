#pragma once
#include <QDate>
#include <QLineEdit>

// A date typed as "yyyy-mm-dd" that may also stay empty. On entry a box
// without a valid date shows "0000-00-00" to type over; on leaving, a text
// that is not a real date is cleared; a double click on an editable box
// without a valid date fills in today.
class TMaskDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskDateEdit(QWidget *parent = nullptr);

    // Invalid when the box holds no real date.
    QDate date() const;
    // An invalid date empties the box.
    void setDate(const QDate &date);
    bool hasDate() const { return date().isValid(); }

    // Where "today" comes from (the server's date in the program).
    static void setTodayProvider(QDate (*provider)());

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

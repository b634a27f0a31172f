#pragma once
#include "admin/Terminals.h"
#include "core/ScreenLog.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TSimpleGrid;

// "在线终端": the connections the database has right now.
class TFrmZhongduan : public QDialog {
    Q_OBJECT
public:
    explicit TFrmZhongduan(QWidget *parent = nullptr);
    void refresh();
    void disconnectSelected();
    void exportList();
    TSimpleGrid *grid() const { return m_grid; }
    QLabel *status() const { return m_status; }
    // Asks for the export file; replaced by tests.
    std::function<QString(QWidget *)> chooseExportFile;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    TSimpleGrid *m_grid;
    QLabel *m_status;
    QPushButton *m_export;
    QVector<Terminals::Connection> m_rows;
    ScreenLog m_log;
};

// "可用终端": computers that may run the system, each optionally tied to
// one operator.
class TFrmZhongduanQx : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Browse, Selected, New, Edit };
    explicit TFrmZhongduanQx(QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void startNew();
    void startEdit();
    void selectCurrent();
    bool save();
    void cancel();
    void deleteCurrent();
    TSimpleGrid *grid() const { return m_grid; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *ipEdit() const { return m_ip; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *notesEdit() const { return m_notes; }
    QPushButton *button(const QString &objectName) const;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void setMode(Mode m);
    void reload();
    void clearBoxes();

    Mode m_mode = Mode::Browse;
    qint64 m_editing = 0;
    TSimpleGrid *m_grid;
    QLineEdit *m_name, *m_ip, *m_user, *m_notes;
    QVector<Terminals::Terminal> m_rows;
    ScreenLog m_log;
};

// "数据备份": asks for the target file and backs the database up with a
// progress dialog that can be cancelled.
void RunDatabaseBackup(QWidget *parent = nullptr);
// "同步时间": sets this computer's clock from the database server.
void RunSyncClock(QWidget *parent = nullptr);

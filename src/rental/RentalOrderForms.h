#pragma once
#include <QDialog>
#include <QImage>
#include <QVector>
#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "信息跟踪" (mode 1: notes the operators enter) and "改动日志" (mode 0: the
// lines the system writes) of a rental order (CarRepInfo_Change).
class TFrmFixChangeEdit : public QDialog {
    Q_OBJECT
public:
    TFrmFixChangeEdit(qint64 orderId, const QString &number, int mode, QWidget *parent = nullptr);

    int rowCount() const;
    // "新增", "修改", "删除", "取消", "保存"; each true when it did its work.
    void addNote();
    bool editNote();
    bool deleteNote();
    void cancelEdit();
    bool saveNote();

protected:
    void done(int r) override;

private:
    void reload();
    void showCurrent();
    void setEditing(bool on);

    qint64 m_orderId;
    QString m_number;
    int m_mode;
    bool m_editing = false;
    qint64 m_editingId = 0;     // 0: a new note
    QVector<qint64> m_ids;
    QTableWidget *m_grid = nullptr;
    QComboBox *m_type = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_add = nullptr, *m_edit = nullptr, *m_delete = nullptr, *m_cancel = nullptr, *m_save = nullptr;
};

// "图片管理": the pictures of an order (owner kind 0) or a customer (2)
// in ImgDataInfo, one shown at a time in a viewer that can zoom, fit, turn,
// compress, save to a file and print it. A new or changed picture is
// written by "保存"; "取消" drops it.
class TFrmFixImageInfo : public QDialog {
    Q_OBJECT
public:
    TFrmFixImageInfo(qint64 ownerId, const QString &number, int ownerKind, bool readOnly, QWidget *parent = nullptr);

    int pictureCount() const { return m_ids.size(); }
    int currentIndex() const { return m_current; }
    bool isEditing() const { return m_pending != Pending::None; }
    // The picture in the viewer (null when empty) and its zoom factor.
    QImage viewerImage() const { return m_image; }
    QByteArray viewerBytes() const { return m_bytes; }
    double zoom() const { return m_zoom; }

    // The file dialogs; tests replace them. Empty: cancelled.
    std::function<QString(QWidget *)> chooseFile;
    std::function<QString(QWidget *, const QString &proposed)> chooseSaveFile;

    // "新增" / "修改" with a file: the picture waits in the viewer for "保存".
    bool addPicture(const QString &fileName);
    bool changePicture(const QString &fileName);
    bool save();                         // "保存"
    bool deleteCurrent();                // "删除"
    void cancel();                       // "取消"
    void step(int by);                   // "上一图" / "下一图"
    // Viewer tools.
    bool loadIntoViewer(const QString &fileName);   // "添加"
    void clearViewer();                             // "清除"
    bool saveAs(const QString &fileName);           // "另存"
    void zoomBy(double factor);                     // "放大" 1.1 / "缩小" 0.9
    void fitToArea();                               // "全图"
    bool rotate();                                  // "旋转"
    bool compress();                                // "压缩"
    void printPicture();                            // "打印"

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Pending { None, New, Change };
    void reload();
    void showCurrent();
    void setViewer(const QByteArray &bytes, const QImage &image);
    void viewerChanged();
    void render();
    void updateButtons();
    bool readPicture(const QString &fileName, int param, QByteArray &bytes, QImage &image);
    // A picture file into the viewer, waiting for "保存" as `pending`.
    bool takeFile(const QString &fileName, int param, Pending pending);

    qint64 m_owner;
    QString m_number;
    int m_kind;
    bool m_readOnly;
    int m_current = -1;
    QVector<qint64> m_ids;
    Pending m_pending = Pending::None;
    QByteArray m_bytes;
    QImage m_image;
    double m_zoom = 1.0;
    bool m_fit = true;
    class QScrollArea *m_scroll = nullptr;
    QLabel *m_view = nullptr, *m_count = nullptr;
    QPushButton *m_prior = nullptr, *m_next = nullptr, *m_add = nullptr, *m_edit = nullptr, *m_delete = nullptr,
                *m_cancel = nullptr, *m_save = nullptr;
    QList<QPushButton *> m_viewerEdits;   // "添加", "清除"
    QList<QPushButton *> m_viewerTools;   // need a picture
};

// Sets the customer editor's "人员图片" to open the picture manager.
void registerPictureScreens();

// The openers the order and customer windows use.
void OpenRentalNotes(qint64 orderId, const QString &number, int mode, QWidget *parent);
void OpenPictureManager(qint64 ownerId, const QString &number, int ownerKind, bool readOnly, QWidget *parent);

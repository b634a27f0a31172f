/*
 * Provides two modal dialogs for a rental order, a notes list and a picture manager, plus
 * functions that open them. The notes dialog reads the order's CarRepInfo_Change rows whose SFlag
 * equals its mode. In mode 1 notes can be added, and, with the matching rights, edited and
 * deleted. In any other mode the list is view-only and entry and exit are logged. The picture
 * manager lists picture ids through PictureStore and shows one picture at a time in a scaled
 * label. Adding, replacing, rotating, compressing or clearing sets a pending edit that only "保存"
 * writes, after which the list is read again and stays on the saved picture.
 */
#include "rental/RentalOrderForms.h"

#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/Sql.h"
#include "ui/Combos.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"
#include "rental/PictureStore.h"
#include "customers/CustomerForms.h"
#include "core/ErrorLog.h"
#include "db/InputError.h"

#include <QBuffer>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <algorithm>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Empty when no data module exists; every log line and the ZDman of a saved note take this value.
QString operatorId() { return DM_data ? DM_data->UserId : QString(); }

// Rights checked through HasRight: editing and deleting a note need them, adding a note needs
// neither.
constexpr int RightEditNote = 200125;
constexpr int RightDeleteNote = 200126;


} // namespace

// ---------------------------------------------------------------- notes

TFrmFixChangeEdit::TFrmFixChangeEdit(qint64 orderId, const QString &number, int mode, QWidget *parent)
    : QDialog(parent), m_orderId(orderId), m_number(number), m_mode(mode)
{
    setObjectName(QStringLiteral("TFrmFixChangeEdit"));
    setWindowTitle(mode == 1 ? QStringLiteral("信息跟踪") : QStringLiteral("改动日志"));
    auto *main = new QVBoxLayout(this);
    auto *numberLabel = new QLabel(QStringLiteral("单号：") + number, this);
    numberLabel->setObjectName(QStringLiteral("lblDanhao"));
    main->addWidget(numberLabel);

    // The six columns follow the order of the cells built in reload(); the view-only mode hides
    // columns 2 and 4.
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("制单人"), QStringLiteral("制单日期"), QStringLiteral("跟踪类型"),
                                       QStringLiteral("操作电脑"), QStringLiteral("最近修改"), QStringLiteral("具体内容")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setColumnWidth(5, 260);
    main->addWidget(m_grid, 1);

    auto *form = new QGridLayout;
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("GenTite"));
    m_content = new QPlainTextEdit(this);
    m_content->setObjectName(QStringLiteral("Notes"));
    m_content->setFixedHeight(70);
    // Kept in a variable so the view-only mode can hide the label together with the combo.
    QLabel *typeLabel = inputLabel(QStringLiteral("跟踪类型"), m_type, this);
    form->addWidget(typeLabel, 0, 0);
    form->addWidget(m_type, 0, 1);
    form->addWidget(inputLabel(QStringLiteral("具体内容"), m_content, this), 1, 0);
    form->addWidget(m_content, 1, 1);
    main->addLayout(form);

    auto *buttons = new QHBoxLayout;
    m_add = namedButton(this, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    m_edit = namedButton(this, QStringLiteral("btnEdit"), QStringLiteral("修改"));
    m_delete = namedButton(this, QStringLiteral("btnDel"), QStringLiteral("删除"));
    m_cancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消"));
    m_save = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    auto *close = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("退出"));
    for (QPushButton *b : {m_add, m_edit, m_delete, m_cancel, m_save}) buttons->addWidget(b);
    buttons->addStretch();
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    buttons->addWidget(m_count);
    buttons->addWidget(close);
    main->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &TFrmFixChangeEdit::addNote);
    connect(m_edit, &QPushButton::clicked, this, &TFrmFixChangeEdit::editNote);
    connect(m_delete, &QPushButton::clicked, this, &TFrmFixChangeEdit::deleteNote);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmFixChangeEdit::cancelEdit);
    connect(m_save, &QPushButton::clicked, this, &TFrmFixChangeEdit::saveNote);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Selecting a row fills the type and content fields; showCurrent() ignores this while a note
    // is being edited.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });

    // Only mode 1 edits notes, so only it fills the type combo (list 27); a failure is reported
    // and the dialog still opens with an empty list.
    if (mode == 1) {
        try {
            LoadDictionaryCombo(m_type, 27, {}, true);
        } catch (const std::exception &e) {
            ReportUnexpectedError(e, QStringLiteral("UFixChangeEdit"), QStringLiteral("FormShow"), windowTitle());
        }
    } else {
        for (QPushButton *b : {m_add, m_edit, m_delete, m_cancel, m_save}) b->hide();
        m_type->hide();
        typeLabel->hide();
        m_content->setReadOnly(true);
        // The widths of the two hidden columns go to the content column, so the table keeps its
        // width: with 100 and 100 hidden, column 5 grows from 260 to 460.
        const int extra = m_grid->columnWidth(2) + m_grid->columnWidth(4);
        m_grid->setColumnHidden(2, true);
        m_grid->setColumnHidden(4, true);
        m_grid->setColumnWidth(5, m_grid->columnWidth(5) + extra);
        write_sys_log(operatorId(), QStringLiteral("信息跟踪"), QStringLiteral("进入信息跟踪"));
    }
    resize(760, 480);
    reload();
    // Runs after reload() so the edit and delete buttons see the current row that reload()
    // selected.
    setEditing(false);
}

void TFrmFixChangeEdit::done(int r)
{
    // Only mode 0 writes the exit line, while the constructor writes the entry line for every mode
    // other than 1.
    if (m_mode == 0) write_sys_log(operatorId(), QStringLiteral("信息跟踪"), QStringLiteral("退出信息跟踪"));
    QDialog::done(r);
}

int TFrmFixChangeEdit::rowCount() const { return m_grid->rowCount(); }

void TFrmFixChangeEdit::reload()
{
    // The staff name comes from DepartPeson and falls back to the raw ZDman code when no person
    // matches; rows are oldest first by CjRecnum, and the mode doubles as the SFlag filter.
    const auto rows = Sql::rows(appDatabase(),
                                QStringLiteral("SELECT a.CjRecnum, COALESCE((SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.ZDman "
                                               "LIMIT 1), a.ZDman) AS ZdManName, a.ZDdate, a.GenTite, a.PcName, a.EndEditDate, a.Notes "
                                               "FROM CarRepInfo_Change a WHERE a.FixNum = ? AND a.SFlag = ? ORDER BY a.CjRecnum"),
                                {m_orderId, m_mode});
    // m_ids runs parallel to the grid rows: row i holds the note whose CjRecnum is m_ids[i], which
    // edit and delete use.
    m_ids.clear();
    // Setting the count to 0 first drops every old item before the new rows are sized.
    m_grid->setRowCount(0);
    m_grid->setRowCount(rows.size());
    // A null or invalid date becomes a blank cell, which showCurrent() takes as a row without
    // data.
    const auto when = [](const QVariant &v) {
        const QDateTime dt = Sql::toDateTime(v);
        return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
    };
    for (int i = 0; i < rows.size(); ++i) {
        const QSqlRecord &r = rows[i];
        m_ids << r.value(0).toLongLong();
        const QStringList cells{r.value(1).toString(), when(r.value(2)), r.value(3).toString(), r.value(4).toString(),
                                when(r.value(5)), r.value(6).toString()};
        for (int col = 0; col < cells.size(); ++col) m_grid->setItem(i, col, new QTableWidgetItem(cells[col]));
    }
    m_count->setText(QString::number(rows.size()));
    // An empty list leaves no current row, and showCurrent() then clears the fields.
    if (!rows.isEmpty()) m_grid->setCurrentCell(0, 0);
    showCurrent();
}

void TFrmFixChangeEdit::showCurrent()
{
    if (m_editing) return;
    const int row = m_grid->currentRow();
    // A row fills the fields only when its 制单日期 cell is not blank; findText gives -1 for a type
    // missing from the combo, leaving none selected.
    const bool dated = row >= 0 && m_grid->item(row, 1) && !m_grid->item(row, 1)->text().isEmpty();
    m_type->setCurrentIndex(dated ? m_type->findText(m_grid->item(row, 2)->text()) : -1);
    m_content->setPlainText(dated ? m_grid->item(row, 5)->text() : QString());
}

void TFrmFixChangeEdit::setEditing(bool on)
{
    m_editing = on;
    m_add->setEnabled(!on);
    // Edit and delete need both the right and a current row; editNote() and deleteNote() check
    // again because they can be called without a click.
    m_edit->setEnabled(!on && HasRight(RightEditNote) && m_grid->currentRow() >= 0);
    m_delete->setEnabled(!on && HasRight(RightDeleteNote) && m_grid->currentRow() >= 0);
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
    m_type->setEnabled(on);
    m_content->setReadOnly(!on);
    // The grid is disabled while editing so the current row, and with it the note being edited,
    // cannot change under the form.
    m_grid->setEnabled(!on);
}

void TFrmFixChangeEdit::addNote()
{
    // An id of 0 makes saveNote() insert; any other value is the CjRecnum it updates.
    m_editingId = 0;
    m_type->setCurrentIndex(-1);
    m_content->clear();
    setEditing(true);
    m_type->setFocus();
}

bool TFrmFixChangeEdit::editNote()
{
    const int row = m_grid->currentRow();
    // Refuses without a current row or without the edit right, leaving the form unchanged.
    if (row < 0 || !HasRight(RightEditNote)) return false;
    m_editingId = m_ids.value(row);
    setEditing(true);
    m_content->setFocus();
    return true;
}

void TFrmFixChangeEdit::cancelEdit()
{
    setEditing(false);
    showCurrent();
}

bool TFrmFixChangeEdit::saveNote()
{
    // Outside edit mode there is nothing to save.
    if (!m_editing) return false;
    if (m_type->currentText().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("请选择跟踪类型！"), QMessageBox::Information, this);
        m_type->setFocus();
        return false;
    }
    const QString content = m_content->toPlainText().trimmed();
    if (content.isEmpty()) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("请输入具体内容！"), QMessageBox::Information, this);
        m_content->setFocus();
        return false;
    }
    const Database db = appDatabase();
    // One server time serves both dates: an insert sets ZDdate and EndEditDate, an update sets
    // only EndEditDate and keeps ZDdate while ZDman becomes the current operator.
    const QDateTime now = db.serverNow();
    try {
        if (m_editingId == 0) {
            // New notes always get SFlag 1, so they appear in the mode 1 list.
            Sql::exec(db, QStringLiteral("INSERT INTO CarRepInfo_Change (FixNum, GenTite, EndEditDate, Notes, ZDman, ZDdate, SFlag, PcName) "
                                         "VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
                      {m_orderId, m_type->currentText().trimmed(), now, content, operatorId(), now, GetComputerNameText()});
        } else {
            // The WHERE clause also requires this order and SFlag 1, so only this order's notes
            // can be changed.
            Sql::exec(db, QStringLiteral("UPDATE CarRepInfo_Change SET GenTite = ?, EndEditDate = ?, Notes = ?, ZDman = ?, PcName = ? "
                                         "WHERE CjRecnum = ? AND FixNum = ? AND SFlag = 1"),
                      {m_type->currentText().trimmed(), now, content, operatorId(), GetComputerNameText(), m_editingId, m_orderId});
        }
    } catch (const std::exception &e) {
        // On failure the dialog stays in edit mode with the typed text kept, so the save can be
        // tried again.
        ReportError(e, QStringLiteral("UFixChangeEdit"), QStringLiteral("btnSaveClick"), windowTitle());
        return false;
    }
    // m_editingId still holds its value here, which tells an added note from an edited one in the
    // log line.
    write_sys_log(operatorId(), QStringLiteral("信息跟踪"),
                  (m_editingId == 0 ? QStringLiteral("添加信息跟踪单号：") : QStringLiteral("修改信息跟踪单号：")) + m_number);
    // Editing ends before reload() because showCurrent() does nothing while editing; the second
    // call after it recomputes edit and delete for the new current row.
    setEditing(false);
    reload();
    setEditing(false);
    return true;
}

bool TFrmFixChangeEdit::deleteNote()
{
    const int row = m_grid->currentRow();
    if (row < 0 || !HasRight(RightDeleteNote)) return false;
    // Declining the confirmation changes nothing and returns false.
    if (!AskConfirm(QStringLiteral("是否确定删除?删除后无法恢复.."), this)) return false;
    try {
        // Matches by order and CjRecnum only, without the SFlag filter the update uses.
        Sql::exec(appDatabase(), QStringLiteral("DELETE FROM CarRepInfo_Change WHERE FixNum = ? AND CjRecnum = ?"), {m_orderId, m_ids.value(row)});
    } catch (const std::exception &e) {
        ReportError(e, QStringLiteral("UFixChangeEdit"), QStringLiteral("btnDelClick"), windowTitle());
        return false;
    }
    write_sys_log(operatorId(), QStringLiteral("信息跟踪"), QStringLiteral("删除信息跟踪单号：") + m_number);
    reload();
    setEditing(false);
    return true;
}

// ---------------------------------------------------------------- pictures

namespace {

// Returns an empty array when the image is null, the buffer cannot open, or JPEG encoding fails;
// callers treat empty as failure.
QByteArray encodeJpeg(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG")) return {};
    return out;
}

// Lets Qt detect the format first and forces JPEG only when that fails; a null image means neither
// worked.
QImage decodePicture(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes)) image.loadFromData(bytes, "JPEG");
    return image;
}

void pictureMessage(const QString &text, QWidget *parent)
{
    ShowMessage(QStringLiteral("系统提示"), text, QMessageBox::Information, parent);
}

} // namespace

TFrmFixImageInfo::TFrmFixImageInfo(qint64 ownerId, const QString &number, int ownerKind, bool readOnly, QWidget *parent)
    : QDialog(parent), m_owner(ownerId), m_number(number), m_kind(ownerKind), m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("TFrmFixImageInfo"));
    setWindowTitle(QStringLiteral("图片管理"));
    auto *main = new QVBoxLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setMinimumSize(480, 360);
    // No parent is given because setWidget() below makes the scroll area take the label over.
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("Image1"));
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_view);
    // The label keeps the size render() gives it, so a picture zoomed beyond the viewport can be
    // scrolled.
    m_scroll->setWidgetResizable(false);
    // "全图" follows the area as the window is resized.
    m_scroll->viewport()->installEventFilter(this);
    main->addWidget(m_scroll, 1);

    auto *tools = new QHBoxLayout;
    auto tool = [&](const char *name, const QString &text) {
        QPushButton *b = namedButton(this, QString::fromLatin1(name), text);
        tools->addWidget(b);
        return b;
    };
    QPushButton *load = tool("btnLoad", QStringLiteral("添加"));
    QPushButton *clear = tool("btnClear", QStringLiteral("清除"));
    QPushButton *saveAsButton = tool("btnSaveAs", QStringLiteral("另存"));
    QPushButton *zoomIn = tool("btnZoomIn", QStringLiteral("放大"));
    QPushButton *zoomOut = tool("btnZoomOut", QStringLiteral("缩小"));
    QPushButton *fit = tool("btnFit", QStringLiteral("全图"));
    QPushButton *turn = tool("btnRotate", QStringLiteral("旋转"));
    QPushButton *squeeze = tool("btnCompress", QStringLiteral("压缩"));
    QPushButton *print = tool("btnPrint", QStringLiteral("打印"));
    tools->addStretch();
    main->addLayout(tools);
    // updateButtons() enables these two unless read-only, and the tools below only while a picture
    // is shown.
    m_viewerEdits = {load, clear};
    m_viewerTools = {saveAsButton, zoomIn, zoomOut, fit, turn, squeeze, print};

    auto *row = new QHBoxLayout;
    m_prior = namedButton(this, QStringLiteral("btnPrior"), QStringLiteral("上一图"));
    m_next = namedButton(this, QStringLiteral("btnNext"), QStringLiteral("下一图"));
    m_add = namedButton(this, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    m_edit = namedButton(this, QStringLiteral("btnEdit"), QStringLiteral("修改"));
    m_delete = namedButton(this, QStringLiteral("btnDel"), QStringLiteral("删除"));
    m_cancel = namedButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消"));
    m_save = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    auto *close = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("退出"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    for (QPushButton *b : {m_prior, m_next, m_add, m_edit, m_delete, m_cancel, m_save}) row->addWidget(b);
    row->addStretch();
    row->addWidget(m_count);
    row->addWidget(close);
    main->addLayout(row);

    // The file choices go through these members, so the click handlers never call the file dialogs
    // directly.
    chooseFile = [](QWidget *p) {
        return QFileDialog::getOpenFileName(
            p, QStringLiteral("打开图片"), QString(),
            QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
    };
    chooseSaveFile = [](QWidget *p, const QString &proposed) {
        return QFileDialog::getSaveFileName(p, QStringLiteral("另存"), proposed, QStringLiteral("JPEG Image File (*.jpg)"));
    };
    connect(m_prior, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(1); });
    connect(m_add, &QPushButton::clicked, this, [this] {
        const QString file = chooseFile(this);
        if (!file.isEmpty()) addPicture(file);
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        const QString file = chooseFile(this);
        if (!file.isEmpty()) changePicture(file);
    });
    connect(m_delete, &QPushButton::clicked, this, &TFrmFixImageInfo::deleteCurrent);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmFixImageInfo::cancel);
    connect(m_save, &QPushButton::clicked, this, &TFrmFixImageInfo::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(load, &QPushButton::clicked, this, [this] {
        const QString file = chooseFile(this);
        if (!file.isEmpty()) loadIntoViewer(file);
    });
    connect(clear, &QPushButton::clicked, this, &TFrmFixImageInfo::clearViewer);
    connect(saveAsButton, &QPushButton::clicked, this, [this] {
        // The proposed name is the trimmed order number with ".jpg"; a name typed without a suffix
        // gets ".jpg" added.
        QString file = chooseSaveFile(this, m_number.trimmed() + QStringLiteral(".jpg"));
        if (file.isEmpty()) return;
        if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".jpg");
        saveAs(file);
    });
    // Each click scales by 10 percent of the current zoom.
    connect(zoomIn, &QPushButton::clicked, this, [this] { zoomBy(1.1); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { zoomBy(0.9); });
    connect(fit, &QPushButton::clicked, this, &TFrmFixImageInfo::fitToArea);
    connect(turn, &QPushButton::clicked, this, &TFrmFixImageInfo::rotate);
    connect(squeeze, &QPushButton::clicked, this, &TFrmFixImageInfo::compress);
    connect(print, &QPushButton::clicked, this, &TFrmFixImageInfo::printPicture);

    write_sys_log(operatorId(), QStringLiteral("图片管理"), QStringLiteral("进入图片管理"));
    resize(680, 560);
    try {
        // Runs before the first reload() so the list read next no longer holds the removed
        // entries; a failure is only logged.
        PictureStore::dropEmpty(appDatabase(), m_owner, m_kind);
    } catch (const std::exception &e) {
        LogError(e, QStringLiteral("UFixImageInfo"), QStringLiteral("FormShow"), windowTitle());
    }
    reload();
}

bool TFrmFixImageInfo::eventFilter(QObject *watched, QEvent *event)
{
    // Refits only in fit mode with a picture shown, so a manual zoom keeps its size when the
    // window is resized.
    if (event->type() == QEvent::Resize && watched == m_scroll->viewport() && m_fit && !m_image.isNull()) render();
    return QDialog::eventFilter(watched, event);
}

void TFrmFixImageInfo::done(int r)
{
    write_sys_log(operatorId(), QStringLiteral("图片管理"), QStringLiteral("退出图片管理"));
    QDialog::done(r);
}

void TFrmFixImageInfo::reload()
{
    // Remembers the shown picture's id so the new list stays on it; 0 when none is shown, and any
    // id no longer listed falls back to the first picture.
    const qint64 keep = m_current >= 0 && m_current < m_ids.size() ? m_ids[m_current] : 0;
    // Reading the list discards any pending edit; cancel() relies on this.
    m_pending = Pending::None;
    try {
        m_ids = PictureStore::list(appDatabase(), m_owner, m_kind);
    } catch (const std::exception &e) {
        // What could not be read is not offered for changing.
        ReportError(e, QStringLiteral("UFixImageInfo"), QStringLiteral("LoadImageList"), windowTitle());
        m_ids.clear();
        // Once the list cannot be read the dialog stays read-only for the rest of its life;
        // nothing clears this flag.
        m_readOnly = true;
    }
    // The count is shown with "张", e.g. "3张".
    m_count->setText(QString::number(m_ids.size()) + QStringLiteral("张"));
    const int at = m_ids.indexOf(keep);
    m_current = m_ids.isEmpty() ? -1 : (at >= 0 ? at : 0);
    showCurrent();
}

void TFrmFixImageInfo::showCurrent()
{
    QByteArray bytes;
    QImage image;
    if (m_current >= 0) {
        try {
            // A load failure is only logged; the empty bytes then decode to a null image and the
            // message below is shown.
            bytes = PictureStore::load(appDatabase(), m_ids[m_current]);
        } catch (const std::exception &e) {
            LogError(e, QStringLiteral("UFixImageInfo"), QStringLiteral("ShowImage"), windowTitle());
        }
        image = decodePicture(bytes);
        if (image.isNull()) {
            // An undecodable picture leaves the viewer empty, so the tools stay disabled for it.
            bytes.clear();
            pictureMessage(QStringLiteral("显示图片异常.."), this);
        }
    }
    // Every picture shown from the list starts fitted to the area.
    m_fit = true;
    setViewer(bytes, image);
}

void TFrmFixImageInfo::setViewer(const QByteArray &bytes, const QImage &image)
{
    // m_bytes is what save() writes and m_image what is shown and what the tools work on; both are
    // always replaced together.
    m_bytes = bytes;
    m_image = image;
    render();
    updateButtons();
}

void TFrmFixImageInfo::viewerChanged()
{
    // A change of the viewer is a change of the shown picture, or a new one
    // when none is shown; "保存" writes it.
    if (m_readOnly) return;
    // The first change sets the kind of the pending edit; later changes keep it, so a loaded then
    // rotated picture stays a single Change or New.
    if (m_pending == Pending::None) m_pending = m_current >= 0 ? Pending::Change : Pending::New;
    updateButtons();
}

void TFrmFixImageInfo::render()
{
    if (m_image.isNull()) {
        m_view->clear();
        m_view->resize(m_scroll->viewport()->size());
        return;
    }
    if (m_fit) {
        const QSize area = m_scroll->viewport()->size();
        // The smaller ratio fits the whole picture: a 960x480 picture in a 480x360 area gives
        // min(0.5, 0.75) = 0.5, shown as 480x240.
        m_zoom = std::min(double(area.width()) / m_image.width(), double(area.height()) / m_image.height());
        // A viewport of zero size would give 0, which would hide the picture; 1.0 is used instead.
        if (m_zoom <= 0) m_zoom = 1.0;
    }
    // Each side is at least one pixel, however far the picture is zoomed out.
    const QSize shown(std::max(1, int(m_image.width() * m_zoom)), std::max(1, int(m_image.height() * m_zoom)));
    m_view->setPixmap(QPixmap::fromImage(m_image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_view->resize(shown);
}

void TFrmFixImageInfo::updateButtons()
{
    const bool editing = m_pending != Pending::None;
    const bool any = !m_ids.isEmpty();
    // Moving is blocked while an edit is pending; "上一图" is off on the first picture and "下一图" on
    // the last.
    m_prior->setEnabled(!editing && any && m_current > 0);
    m_next->setEnabled(!editing && any && m_current < m_ids.size() - 1);
    m_add->setEnabled(!m_readOnly && !editing);
    m_edit->setEnabled(!m_readOnly && !editing && any);
    m_delete->setEnabled(!m_readOnly && !editing && any);
    // "取消" also works with no pending edit while pictures exist, where it just reads the list
    // again.
    m_cancel->setEnabled(!m_readOnly && (editing || any));
    m_save->setEnabled(!m_readOnly && editing);
    for (QPushButton *b : std::as_const(m_viewerEdits)) b->setEnabled(!m_readOnly);
    for (QPushButton *b : std::as_const(m_viewerTools)) b->setEnabled(!m_image.isNull());
}

// A step that would leave the list only shows a message and keeps the current picture.
void TFrmFixImageInfo::step(int by)
{
    if (isEditing()) return;
    const int to = m_current + by;
    if (to < 0) {
        pictureMessage(QStringLiteral("已到第一条记录.."), this);
        return;
    }
    if (to >= m_ids.size()) {
        pictureMessage(QStringLiteral("已到最后一条记录.."), this);
        return;
    }
    m_current = to;
    showCurrent();
}

// The value 1 of system parameter param is passed to readFile; its input errors are shown here
// while other exceptions pass to the caller, and an undecodable file returns false silently.
bool TFrmFixImageInfo::readPicture(const QString &fileName, int param, QByteArray &bytes, QImage &image)
{
    try {
        bytes = PictureStore::readFile(fileName, GetSysParam(param) == 1);
    } catch (const InputError &e) {
        pictureMessage(e.message(), this);
        return false;
    }
    image = decodePicture(bytes);
    return !image.isNull();
}

bool TFrmFixImageInfo::addPicture(const QString &fileName)
{
    // Parameter 24: compress pictures added.
    return !m_readOnly && !isEditing() && takeFile(fileName, 24, Pending::New);
}

bool TFrmFixImageInfo::changePicture(const QString &fileName)
{
    // Parameter 4: compress pictures replaced.
    return !m_readOnly && !isEditing() && m_current >= 0 && takeFile(fileName, 4, Pending::Change);
}

// Only replaces the viewer and sets the pending kind; nothing is written before save().
bool TFrmFixImageInfo::takeFile(const QString &fileName, int param, Pending pending)
{
    QByteArray bytes;
    QImage image;
    if (!readPicture(fileName, param, bytes, image)) return false;
    m_pending = pending;
    m_fit = true;
    setViewer(bytes, image);
    return true;
}

bool TFrmFixImageInfo::save()
{
    if (m_readOnly || !isEditing()) return false;
    const Database &db = appDatabase();
    bool ok = false;
    qint64 savedId = 0;
    try {
        if (m_pending == Pending::New) {
            // A new picture with an empty viewer is dropped through cancel(), which reads the list
            // again and clears the pending state.
            if (m_bytes.isEmpty()) {
                // Nothing in the viewer: there is no picture to add.
                cancel();
                return false;
            }
            savedId = PictureStore::add(db, m_owner, m_kind, m_bytes);
            ok = true;
        } else if (m_current >= 0) {
            // A Change with an emptied viewer removes the stored picture; otherwise the viewer's
            // bytes replace it, and ok comes from PictureStore.
            savedId = m_ids[m_current];
            // An emptied viewer leaves no picture to keep.
            ok = m_bytes.isEmpty() ? PictureStore::remove(db, savedId, m_owner, m_kind)
                                   : PictureStore::replace(db, savedId, m_owner, m_kind, m_bytes);
        }
    } catch (const InputError &e) {
        // An input error only shows its message and keeps the pending edit, so the operator can
        // correct it and save again.
        pictureMessage(e.message(), this);
        return false;
    } catch (const std::exception &e) {
        // Any other failure is logged and reported as "保存失败!" below, with the pending edit kept.
        LogError(e, QStringLiteral("UFixImageInfo"), QStringLiteral("btnSaveClick"), windowTitle());
        ok = false;
    }
    pictureMessage(ok ? QStringLiteral("保存成功!") : QStringLiteral("保存失败!"), this);
    if (!ok) return false;
    m_ids.append(savedId);   // so reload() stays on the saved picture
    // After a removal the saved id is no longer listed, so reload() falls back to the first
    // picture.
    m_current = m_ids.size() - 1;
    reload();
    return true;
}

bool TFrmFixImageInfo::deleteCurrent()
{
    if (m_readOnly || isEditing() || m_current < 0) return false;
    try {
        PictureStore::remove(appDatabase(), m_ids[m_current], m_owner, m_kind);
    } catch (const std::exception &e) {
        ReportError(e, QStringLiteral("UFixImageInfo"), QStringLiteral("btnDelClick"), windowTitle());
        return false;
    }
    setViewer({}, {});
    pictureMessage(QStringLiteral("删除成功!"), this);
    // With no current picture, reload() keeps nothing and lands on the first remaining picture, or
    // on none.
    m_current = -1;
    reload();
    return true;
}

void TFrmFixImageInfo::cancel()
{
    // Reading the list again drops the pending edit and shows the stored picture unchanged.
    reload();
}

bool TFrmFixImageInfo::loadIntoViewer(const QString &fileName)
{
    if (m_readOnly) return false;
    QByteArray bytes;
    QImage image;
    // Loading into the viewer follows parameter 24, as adding a picture does.
    if (!readPicture(fileName, 24, bytes, image)) return false;
    m_fit = true;
    setViewer(bytes, image);
    // Marks the load as a change of the shown picture, or as a new picture when none is shown.
    viewerChanged();
    return true;
}

void TFrmFixImageInfo::clearViewer()
{
    if (m_readOnly) return;
    setViewer({}, {});
    viewerChanged();
}

bool TFrmFixImageInfo::saveAs(const QString &fileName)
{
    // Writes the shown image encoded again as JPEG, not the stored bytes, so a rotation shows in
    // the file.
    if (m_image.isNull() || !m_image.save(fileName, "JPEG")) {
        pictureMessage(QStringLiteral("保存文件异常.."), this);
        return false;
    }
    return true;
}

void TFrmFixImageInfo::zoomBy(double factor)
{
    if (m_image.isNull()) return;
    const QSize shown = m_view->size();
    // Zooming out stops once width plus height of the shown label is 100 or less, e.g. at 60x40.
    if (factor < 1.0 && shown.width() + shown.height() <= 100) {
        pictureMessage(QStringLiteral("已经非常小了，不能再继续缩小！"), this);
        return;
    }
    // Leaving fit mode keeps resizes from undoing the zoom; the factor applies to the zoom that
    // fitting last computed.
    m_fit = false;
    m_zoom *= factor;
    render();
}

void TFrmFixImageInfo::fitToArea()
{
    m_fit = true;
    render();
}

bool TFrmFixImageInfo::rotate()
{
    // Turns by 90 degrees; the result is encoded to JPEG so the bytes save() writes match what is
    // shown.
    const QImage turned = m_image.transformed(QTransform().rotate(90));
    const QByteArray bytes = encodeJpeg(turned);
    if (turned.isNull() || bytes.isEmpty()) {
        pictureMessage(QStringLiteral("旋转异常.."), this);
        return false;
    }
    setViewer(bytes, turned);
    viewerChanged();
    return true;
}

bool TFrmFixImageInfo::compress()
{
    // Works on the stored bytes, or on the shown image encoded to JPEG when there are none; the
    // bytes after a successful CompressPictureJpeg are decoded to check them, and any failing step
    // gives one message.
    QByteArray bytes = m_bytes.isEmpty() ? encodeJpeg(m_image) : m_bytes;
    const QImage image = !bytes.isEmpty() && CompressPictureJpeg(bytes) ? decodePicture(bytes) : QImage();
    if (image.isNull()) {
        pictureMessage(QStringLiteral("压缩图片异常.."), this);
        return false;
    }
    setViewer(bytes, image);
    viewerChanged();
    pictureMessage(QStringLiteral("压缩图片成功.."), this);
    return true;
}

void TFrmFixImageInfo::printPicture()
{
    // Prints on the default printer without a print dialog, at the picture's pixel size offset by
    // 100 device units; a printer that cannot start is ignored silently.
    if (m_image.isNull()) return;
    QPrinter printer;
    QPainter painter;
    if (!painter.begin(&printer)) return;
    painter.drawImage(QPoint(100, 100), m_image);
    painter.end();
}

// ---------------------------------------------------------------- openers

void OpenRentalNotes(qint64 orderId, const QString &number, int mode, QWidget *parent)
{
    // Runs modally on the stack; closing goes through done(), which writes the exit log line where
    // the mode calls for it.
    TFrmFixChangeEdit w(orderId, number, mode, parent);
    w.exec();
}

void OpenPictureManager(qint64 ownerId, const QString &number, int ownerKind, bool readOnly, QWidget *parent)
{
    TFrmFixImageInfo w(ownerId, number, ownerKind, readOnly, parent);
    w.exec();
}

void registerPictureScreens()
{
    // Lets the customer list open this manager for a customer, with the customer code as the
    // number and the Customer picture kind.
    TFrmCustomListEdit::pictureOpener() = [](QWidget *parent, qint64 customId, const QString &code, bool readOnly) {
        OpenPictureManager(customId, code, PictureStore::Customer, readOnly, parent);
    };
}

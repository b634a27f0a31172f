#include "rental/RentalOrderForms.h"

#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/Sql.h"
#include "ui/Combos.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QComboBox>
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

QString operatorId() { return DM_data ? DM_data->UserId : QString(); }

constexpr int RightEditNote = 200125;
constexpr int RightDeleteNote = 200126;
// Pictures re-encoded at JPEG quality 10 when the shop asks for it and the
// file is larger than this.
constexpr qint64 CompressAbove = 204800;
// No camera a shop uses makes a picture this large; anything above is refused.
constexpr qint64 MaxPictureBytes = 20 * 1024 * 1024;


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
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });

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
        const int extra = m_grid->columnWidth(2) + m_grid->columnWidth(4);
        m_grid->setColumnHidden(2, true);
        m_grid->setColumnHidden(4, true);
        m_grid->setColumnWidth(5, m_grid->columnWidth(5) + extra);
        write_sys_log(operatorId(), QStringLiteral("信息跟踪"), QStringLiteral("进入信息跟踪"));
    }
    resize(760, 480);
    reload();
    setEditing(false);
}

void TFrmFixChangeEdit::done(int r)
{
    if (m_mode == 0) write_sys_log(operatorId(), QStringLiteral("信息跟踪"), QStringLiteral("退出信息跟踪"));
    QDialog::done(r);
}

int TFrmFixChangeEdit::rowCount() const { return m_grid->rowCount(); }

void TFrmFixChangeEdit::reload()
{
    const auto rows = Sql::rows(appDatabase(),
                                QStringLiteral("SELECT a.CjRecnum, COALESCE((SELECT x.C_name FROM DepartPeson x WHERE x.C_code = a.ZDman "
                                               "LIMIT 1), a.ZDman) AS ZdManName, a.ZDdate, a.GenTite, a.PcName, a.EndEditDate, a.Notes "
                                               "FROM CarRepInfo_Change a WHERE a.FixNum = ? AND a.SFlag = ? ORDER BY a.CjRecnum"),
                                {m_orderId, m_mode});
    m_ids.clear();
    m_grid->setRowCount(0);
    m_grid->setRowCount(rows.size());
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
    if (!rows.isEmpty()) m_grid->setCurrentCell(0, 0);
    showCurrent();
}

void TFrmFixChangeEdit::showCurrent()
{
    if (m_editing) return;
    const int row = m_grid->currentRow();
    const bool dated = row >= 0 && m_grid->item(row, 1) && !m_grid->item(row, 1)->text().isEmpty();
    m_type->setCurrentIndex(dated ? m_type->findText(m_grid->item(row, 2)->text()) : -1);
    m_content->setPlainText(dated ? m_grid->item(row, 5)->text() : QString());
}

void TFrmFixChangeEdit::setEditing(bool on)
{
    m_editing = on;
    m_add->setEnabled(!on);
    m_edit->setEnabled(!on && HasRight(RightEditNote) && m_grid->currentRow() >= 0);
    m_delete->setEnabled(!on && HasRight(RightDeleteNote) && m_grid->currentRow() >= 0);
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
    m_type->setEnabled(on);
    m_content->setReadOnly(!on);
    m_grid->setEnabled(!on);
}

void TFrmFixChangeEdit::addNote()
{
    m_editingId = 0;
    m_type->setCurrentIndex(-1);
    m_content->clear();
    setEditing(true);
    m_type->setFocus();
}

bool TFrmFixChangeEdit::editNote()
{
    const int row = m_grid->currentRow();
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
    const QDateTime now = db.serverNow();
    try {
        if (m_editingId == 0) {
            Sql::exec(db, QStringLiteral("INSERT INTO CarRepInfo_Change (FixNum, GenTite, EndEditDate, Notes, ZDman, ZDdate, SFlag, PcName) "
                                         "VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
                      {m_orderId, m_type->currentText().trimmed(), now, content, operatorId(), now, GetComputerNameText()});
        } else {
            Sql::exec(db, QStringLiteral("UPDATE CarRepInfo_Change SET GenTite = ?, EndEditDate = ?, Notes = ?, ZDman = ?, PcName = ? "
                                         "WHERE CjRecnum = ? AND FixNum = ? AND SFlag = 1"),
                      {m_type->currentText().trimmed(), now, content, operatorId(), GetComputerNameText(), m_editingId, m_orderId});
        }
    } catch (const std::exception &e) {
        ReportError(e, QStringLiteral("UFixChangeEdit"), QStringLiteral("btnSaveClick"), windowTitle());
        return false;
    }
    write_sys_log(operatorId(), QStringLiteral("信息跟踪"),
                  (m_editingId == 0 ? QStringLiteral("添加信息跟踪单号：") : QStringLiteral("修改信息跟踪单号：")) + m_number);
    setEditing(false);
    reload();
    setEditing(false);
    return true;
}

bool TFrmFixChangeEdit::deleteNote()
{
    const int row = m_grid->currentRow();
    if (row < 0 || !HasRight(RightDeleteNote)) return false;
    if (!AskConfirm(QStringLiteral("是否确定删除?删除后无法恢复.."), this)) return false;
    try {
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

TFrmFixImageInfo::TFrmFixImageInfo(qint64 ownerId, const QString &number, int ownerKind, bool readOnly, QWidget *parent)
    : QDialog(parent), m_owner(ownerId), m_number(number), m_kind(ownerKind), m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("TFrmFixImageInfo"));
    setWindowTitle(QStringLiteral("图片管理"));
    auto *main = new QVBoxLayout(this);
    m_view = new QLabel(this);
    m_view->setObjectName(QStringLiteral("Image1"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setMinimumSize(480, 360);
    m_view->setFrameShape(QFrame::StyledPanel);
    main->addWidget(m_view, 1);
    auto *row = new QHBoxLayout;
    m_prior = namedButton(this, QStringLiteral("btnPrior"), QStringLiteral("上一图"));
    m_next = namedButton(this, QStringLiteral("btnNext"), QStringLiteral("下一图"));
    m_add = namedButton(this, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    m_delete = namedButton(this, QStringLiteral("btnDel"), QStringLiteral("删除"));
    auto *close = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("退出"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    for (QPushButton *b : {m_prior, m_next, m_add, m_delete}) row->addWidget(b);
    row->addStretch();
    row->addWidget(m_count);
    row->addWidget(close);
    main->addLayout(row);
    connect(m_prior, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(1); });
    connect(m_add, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("新增"), QString(),
            QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
        if (!file.isEmpty()) addPicture(file);
    });
    connect(m_delete, &QPushButton::clicked, this, &TFrmFixImageInfo::deleteCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    write_sys_log(operatorId(), QStringLiteral("图片管理"), QStringLiteral("进入图片管理"));
    resize(640, 520);
    // Rows reserved and never filled are no pictures.
    Sql::exec(appDatabase(), QStringLiteral("DELETE FROM ImgDataInfo WHERE FixNum = ? AND PrcImge IS NULL AND Flag = ?"), {m_owner, m_kind});
    reload();
}

void TFrmFixImageInfo::done(int r)
{
    write_sys_log(operatorId(), QStringLiteral("图片管理"), QStringLiteral("退出图片管理"));
    QDialog::done(r);
}

void TFrmFixImageInfo::reload()
{
    m_ids.clear();
    for (const QSqlRecord &r : Sql::rows(appDatabase(), QStringLiteral("SELECT ImgRecNum FROM ImgDataInfo WHERE FixNum = ? AND Flag = ? ORDER BY ImgRecNum"),
                                         {m_owner, m_kind}))
        m_ids << r.value(0).toLongLong();
    m_count->setText(QString::number(m_ids.size()) + QStringLiteral("张"));
    m_current = m_ids.isEmpty() ? -1 : 0;
    showCurrent();
}

void TFrmFixImageInfo::showCurrent()
{
    m_view->clear();
    if (m_current >= 0) {
        const QByteArray bytes =
            Sql::scalar(appDatabase(), QStringLiteral("SELECT PrcImge FROM ImgDataInfo WHERE ImgRecNum = ?"), {m_ids[m_current]}).toByteArray();
        QImage image;
        if (!image.loadFromData(bytes) && !image.loadFromData(bytes, "JPEG")) {
            ShowMessage(QStringLiteral("系统提示"), QStringLiteral("显示图片异常.."), QMessageBox::Information, this);
        } else {
            m_view->setPixmap(QPixmap::fromImage(image.scaled(m_view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    }
    updateButtons();
}

void TFrmFixImageInfo::updateButtons()
{
    const bool any = !m_ids.isEmpty();
    m_prior->setEnabled(any && m_current > 0);
    m_next->setEnabled(any && m_current < m_ids.size() - 1);
    m_add->setEnabled(!m_readOnly);
    m_delete->setEnabled(!m_readOnly && any);
}

void TFrmFixImageInfo::step(int by)
{
    const int to = m_current + by;
    if (to < 0) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("已到第一条记录.."), QMessageBox::Information, this);
        return;
    }
    if (to >= m_ids.size()) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("已到最后一条记录.."), QMessageBox::Information, this);
        return;
    }
    m_current = to;
    showCurrent();
}

bool TFrmFixImageInfo::addPicture(const QString &fileName)
{
    if (m_readOnly) return false;
    QFile file(fileName);
    QByteArray bytes;
    QImage image;
    if (file.size() <= MaxPictureBytes && file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    if (bytes.isEmpty() || !image.loadFromData(bytes)) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("打开图片文件异常.."), QMessageBox::Information, this);
        return false;
    }
    if (GetSysParam(24) == 1 && bytes.size() > CompressAbove) CompressPictureJpeg(bytes);
    try {
        Sql::exec(appDatabase(), QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag, PrcImge) VALUES (?, ?, ?)"), {m_owner, m_kind, bytes});
    } catch (const std::exception &e) {
        ReportError(e, QStringLiteral("UFixImageInfo"), QStringLiteral("btnAddClick"), windowTitle());
        return false;
    }
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("保存成功!"), QMessageBox::Information, this);
    reload();
    m_current = m_ids.size() - 1;
    showCurrent();
    return true;
}

bool TFrmFixImageInfo::deleteCurrent()
{
    if (m_readOnly || m_current < 0) return false;
    try {
        Sql::exec(appDatabase(), QStringLiteral("DELETE FROM ImgDataInfo WHERE ImgRecNum = ? AND FixNum = ? AND Flag = ?"),
                  {m_ids[m_current], m_owner, m_kind});
    } catch (const std::exception &e) {
        ReportError(e, QStringLiteral("UFixImageInfo"), QStringLiteral("btnDelClick"), windowTitle());
        return false;
    }
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("删除成功!"), QMessageBox::Information, this);
    reload();
    return true;
}

// ---------------------------------------------------------------- openers

void OpenRentalNotes(qint64 orderId, const QString &number, int mode, QWidget *parent)
{
    TFrmFixChangeEdit w(orderId, number, mode, parent);
    w.exec();
}

void OpenPictureManager(qint64 ownerId, const QString &number, int ownerKind, bool readOnly, QWidget *parent)
{
    TFrmFixImageInfo w(ownerId, number, ownerKind, readOnly, parent);
    w.exec();
}

/*
 * Shows the region table as a tree and edits it. TFrmDiqu runs either as a dialog whose tree menu
 * adds, edits, deletes and refreshes regions, or in chooser mode as a bare tree with no menu and
 * no hint. TFrmDiquSX edits one region's code and name through Regions. OpenRegionEdit runs it
 * modally and returns the saved id, which the tree dialog uses to reload and select that row.
 * PickRegion opens the chooser as a popup under an address box and writes the chosen text into the
 * box. Entry and exit log lines are paired through m_logged.
 */
#include "settings/RegionScreens.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "settings/InputError.h"
#include "settings/Regions.h"
#include "ui/BaseRights.h"
#include "ui/FieldProblem.h"
#include "ui/FormStyle.h"
#include "ui/PathTree.h"

#include <QEventLoop>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("区域地址");
Database db() { return DM_data->ADOConnection1; }
}

TFrmDiqu::TFrmDiqu(QWidget *parent, bool chooser) : QDialog(parent), m_chooser(chooser)
{
    setObjectName(QStringLiteral("TFrmDiqu"));
    setWindowTitle(QStringLiteral("区域地址"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *lay = new QVBoxLayout(this);
    // The chooser has no margins, so its tree fills the popup edge to edge; the full dialog gets 6
    // pixels on each side.
    lay->setContentsMargins(chooser ? 0 : 6, chooser ? 0 : 6, chooser ? 0 : 6, chooser ? 0 : 6);
    m_tree = new TPathTree(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    lay->addWidget(m_tree);
    if (!chooser) {
        m_tree->addMenuAction(QStringLiteral("新增根目录(&N)"), [this] { addTopRegion(); });
        m_tree->addMenuAction(QStringLiteral("新建子目录"), [this] { addChildRegion(); }, true);
        m_tree->addMenuAction(QStringLiteral("修改(&X)"), [this] { editRegion(); }, true);
        m_tree->addMenuAction(QStringLiteral("删除(&D)"), [this] { deleteRegion(); }, true);
        m_tree->addMenuSeparator();
        m_tree->addMenuAction(QStringLiteral("刷新(&U)"), [this] { refresh(); });
        m_tree->addMenuAction(QStringLiteral("关闭(&E)"), [this] { reject(); });
        // Outside chooser mode, choosing a node opens it read-only in the edit window; PickRegion
        // connects the same signal to fill its box instead.
        connect(m_tree, &TPathTree::nodeChosen, this, [this](qint64 id) { OpenRegionEdit(EditMode::View, id, this); });
        auto *hint = new QLabel(QStringLiteral("提示：点鼠标右键弹出菜单功能"), this);
        lay->addWidget(hint);
        resize(360, 480);
    } else {
        // Chooser mode shows no pop-up menu, so no region can be changed from under an address
        // box.
        m_tree->setMenuAvailable(false);
    }
    // Loads the tree once at construction; with no id given and nothing selected yet, no row ends
    // up selected.
    refresh();
    InitFormStyle(this);
}

TFrmDiqu::~TFrmDiqu() = default;

void TFrmDiqu::refresh(qint64 select)
{
    // An explicit id wins over the current selection: refresh(12) reselects region 12 after the
    // reload, refresh() reselects the row already chosen, and with nothing selected nothing is
    // selected.
    const qint64 current = select > 0 ? select : m_tree->selectedId();
    try {
        m_tree->setRows(TreePaths::rows(db(), TreeTables::Region));
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
        return;
    }
    if (current > 0) m_tree->selectId(current);
}

void TFrmDiqu::addTopRegion()
{
    // A parent of -1 makes a top region; a nonzero return means a region was saved, and the reload
    // selects it.
    if (const qint64 added = OpenRegionEdit(EditMode::New, -1, this)) refresh(added);
}

void TFrmDiqu::addChildRegion()
{
    // A negative selected id means no node is selected, so there is no parent to add under.
    if (m_tree->selectedId() < 0) return;
    if (const qint64 added = OpenRegionEdit(EditMode::New, m_tree->selectedId(), this)) refresh(added);
}

void TFrmDiqu::editRegion()
{
    if (m_tree->selectedId() < 0) return;
    // Rights are asked only once a node is known to be selected.
    if (!MayEditBase(this)) return;
    // An edit keeps the same id, so a plain refresh reselects the edited row.
    if (OpenRegionEdit(EditMode::Edit, m_tree->selectedId(), this)) refresh();
}

void TFrmDiqu::deleteRegion()
{
    const qint64 id = m_tree->selectedId();
    // Nothing selected or no delete right ends quietly, before any database work.
    if (id < 0 || !MayDeleteBase(this)) return;
    try {
        // Say why before asking, not after the operator said yes.
        if (const QString refusal = Regions::deleteRefusal(db(), id); !refusal.isEmpty()) {
            ShowInfo(refusal, this);
            return;
        }
        if (!AskConfirm(QStringLiteral("确定要删除区域“") + m_tree->selectedCaption() + QStringLiteral("”吗?"), this)) return;
        // Regions::remove checks for sub-regions again under a row lock, so one added between the
        // check and the confirmation still refuses with a RuleError, shown below as information.
        Regions::remove(db(), id);
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return;
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
        return;
    }
    // Reached only when remove returned without throwing.
    ShowInfo(QStringLiteral("删除成功!"), this);
    refresh();
}

void TFrmDiqu::showEvent(QShowEvent *e)
{
    // Writes the entry line once per showing: m_logged stays true until done() writes the matching
    // exit line, so a second showEvent before closing writes nothing. Chooser popups never log.
    if (!m_chooser && !m_logged) write_sys_log(DM_data->UserId, kModule, QStringLiteral("进入") + kModule);
    m_logged = true;
    QDialog::showEvent(e);
}

void TFrmDiqu::done(int r)
{
    // Only a window that logged its entry logs an exit, and clearing the flag lets a later showing
    // log a fresh pair.
    if (!m_chooser && m_logged) {
        write_sys_log(DM_data->UserId, kModule, QStringLiteral("退出") + kModule);
        m_logged = false;
    }
    QDialog::done(r);
}

TFrmDiquSX::TFrmDiquSX(EditMode mode, qint64 id, QWidget *parent) : TRecordEditor(parent), m_id(id)
{
    setObjectName(QStringLiteral("TFrmDiquSX"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("AddCode"));
    // The box lengths of 30 and 100 limit typing; Regions::check still checks the trimmed values
    // against the column lengths.
    m_code->setMaxLength(30);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("AddName"));
    m_name->setMaxLength(100);
    form->addRow(QStringLiteral("区域编码"), m_code);
    form->addRow(QStringLiteral("区域名称"), m_name);
    lay->addLayout(form);
    auto *row = navigationRow();
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default off, neither button becomes the default button that Enter would press.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] {
        // A failed save keeps the window open with its inputs, so the operator can correct them.
        if (save()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    addInput(m_code);
    addInput(m_name);
    addSaveButton(ok);
    setBaseCaption(QStringLiteral("地址信息"));
    setMode(mode);
    // In New mode the id is the parent, so there is nothing to load.
    if (mode != EditMode::New) {
        try {
            // A region that no longer exists leaves both boxes empty, with no message.
            if (const auto r = Regions::load(DM_data->ADOConnection1, id)) {
                m_code->setText(r->code);
                m_name->setText(r->name);
            }
        } catch (const DbError &e) {
            // Empty boxes must never be saved over the region.
            loadFailed(e, QStringLiteral("UntDiquSX"), QStringLiteral("FormShow"), QStringLiteral("读取地址信息"));
        }
    }
    resize(320, 130);
}

bool TFrmDiquSX::save()
{
    // A view-only window, or one whose load failed, never writes; it returns false without a
    // message.
    if (mode() == EditMode::View || hasLoadFailed()) return false;
    try {
        // In New mode m_id is the parent, and add returns the new region's id.
        if (mode() == EditMode::New) m_savedId = Regions::add(DM_data->ADOConnection1, m_id, m_code->text(), m_name->text());
        else {
            Regions::update(DM_data->ADOConnection1, m_id, m_code->text(), m_name->text());
            m_savedId = m_id;
        }
    } catch (const InputError &e) {
        // The message is shown first, then the field the error names gets focus; any field other
        // than AddCode puts the cursor in the name box.
        ShowInfo(e.message(), this);
        (e.field() == QLatin1String("AddCode") ? m_code : m_name)->setFocus();
        return false;
    } catch (const ColumnTooLong &e) {
        ShowColumnTooLong(this, e);
        return false;
    } catch (const DbError &) {
        ShowInfo(QStringLiteral("数据保存失败!"), this);
        return false;
    }
    ShowInfo(QStringLiteral("数据保存成功!"), this);
    return true;
}

qint64 OpenRegionEdit(EditMode mode, qint64 id, QWidget *parent)
{
    TFrmDiquSX w(mode, id, parent);
    // The window lives on the stack for one modal run; an accepted window reports savedId, any
    // other result gives 0.
    return w.exec() == QDialog::Accepted ? w.savedId() : 0;
}

namespace {
// Closes the chooser on Esc and chooses on Enter.
class ChooserFilter : public QObject {
public:
    using QObject::QObject;
    // Esc closes the popup that owns this filter and is consumed; every other event goes on to the
    // tree.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            static_cast<QWidget *>(parent())->close();
            return true;
        }
        return QObject::eventFilter(o, e);
    }
};
}

bool PickRegion(QLineEdit *addressBox, int width)
{
    // Without a box there is nothing to fill, so no popup opens.
    if (!addressBox) return false;
    TFrmDiqu popup(addressBox, true);
    // As a Qt popup the window closes when the user clicks outside it, which ends exec() with
    // chosen still false.
    popup.setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // A negative width takes the box's own width, e.g. a 200-pixel box gives a 200 x 300 popup.
    popup.resize(width < 0 ? addressBox->width() : width, 300);
    // Placed at the box's bottom-left corner in screen coordinates, so the popup opens just under
    // the box.
    popup.move(addressBox->mapToGlobal(QPoint(0, addressBox->height())));
    // The popup parents the filter, so both are destroyed together when the popup goes out of
    // scope at the end of this function.
    popup.tree()->installEventFilter(new ChooserFilter(&popup));
    bool chosen = false;
    QObject::connect(popup.tree(), &TPathTree::nodeChosen, &popup, [&](qint64 id) {
        // Regions::choiceText joins the parent node's caption and the chosen node's text, each
        // trimmed, with nothing between them.
        addressBox->setText(Regions::choiceText(popup.tree()->parentCaption(id), popup.tree()->itemForId(id)->text(0)));
        chosen = true;
        popup.close();
    });
    popup.exec();
    // True only when the nodeChosen handler ran before the popup closed.
    return chosen;
}

/*
 * Runs the report designer dialog: it loads the template registered under the given name, or
 * starts a blank page, draws every band of it on a QGraphicsScene measured in millimetres, and
 * changes it only through the DesignDocument's undoable commands. Dragging an ItemView, editing
 * the property panel, adding items and changing page or band values each build a new value and
 * hand it to the document; the document's changed signal queues rebuild, which clears the scene
 * and draws it again from the layout. m_filling keeps the panel's own refreshes from being taken
 * as edits, and m_selected carries the selected item across rebuilds, undo and removals.
 */
#include "printing/ReportDesignerWindow.h"

#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "db/DbError.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintService.h"
#include "printing/PrintSources.h"
#include "printing/ReportRegister.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Report;

namespace {

// Bands are stacked down the page from the top margin, each below a caption strip this tall;
// bandOrigin and rebuild both use it.
constexpr double BandGap = 5;        // the caption strip above each band, mm
// A press within this distance of an item's lower right corner resizes the item instead of moving
// it; the drawn handle is half this size.
constexpr double Grip = 2.0;         // the resize corner, mm
// Minimum size of an item's view, so a line of zero height can still be clicked; the stored item
// keeps its real size.
constexpr double MinSide = 0.8;      // items of no width or height stay grabbable

// Rounds to the nearest half millimetre: 3.26 doubles to 6.52, rounds to 7 and gives 3.5, while
// 3.24 gives 3.0.
double snap(double v) { return std::round(v * 2.0) / 2.0; }

// Each property box has its own key, so a run of edits in one box merges into one undo step and a
// change in another box starts a new one; the keys start at 1 because a negative key means no
// merging.
enum MergeKey { KeyX = 1, KeyY, KeyW, KeyH, KeyText, KeyField, KeyFont, KeyFontSize, KeyStyle, KeyAlign, KeyFormat, KeyAggregate, KeyLine };

// One item on the page: moved by dragging, resized by its lower right
// corner; the change is handed to the window when the mouse is released.
class ItemView : public QGraphicsRectItem {
public:
    ItemView(TFrmRepDesign *window, const ItemRef &ref, const Item &item, const Template &t)
        : m_window(window), m_ref(ref), m_item(item), m_font(t.font)
    {
        // The view's rect is widened to at least MinSide so it stays hittable, while paint still
        // draws the item at its stored size.
        setRect(0, 0, std::max(item.rect.width(), MinSide), std::max(item.rect.height(), MinSide));
        setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
        setAcceptHoverEvents(true);
    }

    void paint(QPainter *p, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        // r uses the stored size, not rect(), so the drawing leaves out the MinSide padding.
        const QRectF r(0, 0, m_item.rect.width(), m_item.rect.height());
        QPen pen(Qt::black);
        pen.setWidthF(std::max(m_item.lineWidth, 0.1));
        p->setPen(pen);
        switch (m_item.type) {
        // A line runs from the top left to the bottom right corner, so a zero height gives a
        // horizontal line and any other height a slope.
        case ItemType::Line: p->drawLine(r.topLeft(), r.bottomRight()); break;
        case ItemType::Box: p->drawRect(r); break;
        case ItemType::Picture: {
            QImage img;
            if (!m_item.picture.isEmpty() && img.loadFromData(m_item.picture)) {
                // The picture keeps its aspect ratio, fitted inside the item and anchored at its
                // top left; data that is empty or will not load draws a grey dashed placeholder
                // instead.
                p->drawImage(QRectF(r.topLeft(), QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio)), img);
            } else {
                p->setPen(QPen(Qt::gray, 0.2, Qt::DashLine));
                p->drawRect(r);
                p->drawText(r, Qt::AlignCenter, QStringLiteral("图片"));
            }
            break;
        }
        case ItemType::Text:
        case ItemType::Field: {
            if (m_item.frame) p->drawRect(r);
            // An empty family, or a size of zero or less, falls back to the template's font.
            QFont f(m_item.font.family.isEmpty() ? m_font.family : m_item.font.family);
            // Scene units are millimetres: a point is 0.3528 mm.
            f.setPixelSize(std::max(1, int(std::round((m_item.font.size > 0 ? m_item.font.size : m_font.size) * 0.3528 * 10))));
            f.setBold(m_item.font.bold);
            f.setItalic(m_item.font.italic);
            p->save();
            // Scaling by 0.1 lets the pixel size be counted in whole tenths of a millimetre: 10 pt
            // is 10 × 0.3528 × 10 = 35.28, rounded to 35, so 3.5 mm, and the size never drops
            // below 1.
            p->scale(0.1, 0.1);
            p->setFont(f);
            p->setPen(m_item.type == ItemType::Field ? QColor(0, 0, 160) : Qt::black);
            // A field shows its name in brackets, in dark blue, in place of a value.
            const QString text = m_item.type == ItemType::Field ? QLatin1Char('[') + m_item.field + QLatin1Char(']') : m_item.text;
            // Coordinates are scaled back up by 10, and the text box is inset half a millimetre on
            // the left and on the right.
            p->drawText(QRectF(r.x() * 10 + 5, r.y() * 10, r.width() * 10 - 10, r.height() * 10),
                        int(m_item.align) | (m_item.wrap ? Qt::TextWordWrap : Qt::TextSingleLine), text);
            p->restore();
            break;
        }
        }
        // The selection outline and the handle use rect(), the padded size, so the handle sits
        // where mousePressEvent looks for the corner.
        if (option->state & QStyle::State_Selected) {
            p->setPen(QPen(QColor(0, 120, 215), 0.3, Qt::DashLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(rect());
            p->setBrush(QColor(0, 120, 215));
            p->drawRect(QRectF(rect().bottomRight() - QPointF(Grip / 2, Grip / 2), QSizeF(Grip / 2, Grip / 2)));
        }
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        const QPointF corner = rect().bottomRight();
        // e->pos() is in item coordinates, whose origin is the item's top left, so the corner is
        // just the rect's bottom right.
        m_resizing = e->button() == Qt::LeftButton && std::abs(e->pos().x() - corner.x()) <= Grip && std::abs(e->pos().y() - corner.y()) <= Grip;
        // The start position and size are kept so the release can tell whether anything changed.
        m_startPos = pos();
        m_startRect = rect();
        if (m_resizing) {
            setSelected(true);
            // The event is accepted without calling the base handler, so Qt does not also start
            // moving the item.
            e->accept();
            return;
        }
        QGraphicsRectItem::mousePressEvent(e);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override
    {
        if (m_resizing) {
            prepareGeometryChange();
            // With the origin at the top left, the cursor position is the new width and height,
            // snapped to half millimetres and never below MinSide.
            setRect(0, 0, std::max(snap(e->pos().x()), MinSide), std::max(snap(e->pos().y()), MinSide));
            // m_item's size follows too, so paint shows the new size while dragging.
            m_item.rect.setSize(rect().size());
            update();
            return;
        }
        QGraphicsRectItem::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override
    {
        // The base handler runs first to finish a move; a click that neither moved nor resized
        // reports nothing.
        QGraphicsRectItem::mouseReleaseEvent(e);
        const bool moved = pos() != m_startPos;
        const bool resized = m_resizing && rect() != m_startRect;
        m_resizing = false;
        if (!moved && !resized) return;
        QSizeF size = rect().size();
        // A plain move keeps the stored size, so the MinSide padding of a zero-height line is
        // never written into the template.
        if (!resized) size = QSizeF(m_item.rect.width(), m_item.rect.height());
        // pos() is a scene position; itemDragged turns it into band coordinates. The resulting
        // change queues a rebuild that replaces this view later.
        m_window->itemDragged(m_ref, QRectF(QPointF(snap(pos().x()), snap(pos().y())), size));
    }

private:
    TFrmRepDesign *m_window;
    ItemRef m_ref;
    Item m_item;
    Font m_font;
    bool m_resizing = false;
    QPointF m_startPos;
    QRectF m_startRect;
};

// A spin box in millimetres with one decimal and half-millimetre steps, open from -max to max;
// callers raise the minimum where negative values make no sense.
QDoubleSpinBox *mmBox(const QString &name, double max, QWidget *parent)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(name);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setRange(-max, max);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}

const QList<QPair<QString, QString>> &formatChoices()
{
    // Pairs of the format key stored in an item and its caption; the empty key comes first, and
    // showProperties falls back to it for any key not listed.
    static const QList<QPair<QString, QString>> f = {{QString(), QStringLiteral("无")},
                                                     {QStringLiteral("money"), QStringLiteral("金额")},
                                                     {QStringLiteral("moneyUpper"), QStringLiteral("金额大写")},
                                                     {QStringLiteral("date"), QStringLiteral("日期")},
                                                     {QStringLiteral("datetime"), QStringLiteral("日期时间")},
                                                     {QStringLiteral("int"), QStringLiteral("整数")},
                                                     {QStringLiteral("number"), QStringLiteral("数字")}};
    return f;
}

} // namespace

TFrmRepDesign::TFrmRepDesign(const QString &reportName, QWidget *parent) : QDialog(parent), m_name(reportName.trimmed())
{
    setObjectName(QStringLiteral("TFrmRepDesign"));
    setWindowTitle(QStringLiteral("报表设计 - ") + m_name);
    Template t;
    try {
        // templatePath and load can throw RuleError; the dialog then opens on a default Template,
        // and m_failed turns off saving and the save question on close.
        m_path = ReportRegister::templatePath(m_name);
        if (QFile::exists(m_path)) {
            t = Report::load(m_path);
        } else {
            // A register row without its file starts from an empty A4 page.
            t.title = QFileInfo(m_name).completeBaseName();
            t.band(BandKind::PageHeader).height = 20;
            t.band(BandKind::Header).height = 30;
            t.band(BandKind::PageFooter).height = 8;
        }
    } catch (const RuleError &e) {
        m_failed = true;
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Information, this);
    }
    // The document has to exist before buildUi, which takes its undo actions and field names.
    m_doc = new DesignDocument(t, this);
    buildUi();
    connect(m_doc, &DesignDocument::changed, this, [this] {
        // Drawn again once control is back in the event loop: the change may
        // come from an item still handling its mouse event.
        if (m_rebuildPending) return;
        m_rebuildPending = true;
        QMetaObject::invokeMethod(this, &TFrmRepDesign::rebuild, Qt::QueuedConnection);
    });
    // A new item, or one restored by undoing its removal, becomes the selection that the queued
    // rebuild shows.
    connect(m_doc, &DesignDocument::itemAdded, this, [this](const ItemRef &ref) { m_selected = ref; });
    connect(m_doc, &DesignDocument::itemRemoved, this, &TFrmRepDesign::removedItem);
    // The first drawing is done at once rather than queued.
    rebuild();
    resize(1200, 800);
}

void TFrmRepDesign::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    // Makes a toolbar button; autoDefault is off so the button never becomes the dialog's default
    // button when it takes focus.
    auto tool = [&](const QString &name, const QString &text, const std::function<void()> &fn) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, fn);
        tools->addWidget(b);
        return b;
    };
    tool(QStringLiteral("btnAddText"), QStringLiteral("文本"), [this] { addItem(ItemType::Text); });
    tool(QStringLiteral("btnAddField"), QStringLiteral("字段"), [this] { addItem(ItemType::Field); });
    tool(QStringLiteral("btnAddLine"), QStringLiteral("线"), [this] { addItem(ItemType::Line); });
    tool(QStringLiteral("btnAddBox"), QStringLiteral("框"), [this] { addItem(ItemType::Box); });
    tool(QStringLiteral("btnAddPicture"), QStringLiteral("图片"), [this] { addItem(ItemType::Picture); });
    tool(QStringLiteral("btnDelete"), QStringLiteral("删除"), [this] { deleteSelected(); });
    auto *undo = new QToolButton(this);
    undo->setObjectName(QStringLiteral("btnUndo"));
    // The undo and redo actions come from the stack, so their text and enabled state follow it;
    // adding them to the dialog lets their shortcuts work anywhere in it.
    QAction *undoAction = m_doc->undoStack()->createUndoAction(this, QStringLiteral("撤销"));
    undoAction->setShortcut(QKeySequence::Undo);
    undo->setDefaultAction(undoAction);
    auto *redo = new QToolButton(this);
    redo->setObjectName(QStringLiteral("btnRedo"));
    QAction *redoAction = m_doc->undoStack()->createRedoAction(this, QStringLiteral("重做"));
    redoAction->setShortcut(QKeySequence::Redo);
    redo->setDefaultAction(redoAction);
    addAction(undoAction);
    addAction(redoAction);
    tools->addWidget(undo);
    tools->addWidget(redo);
    tools->addStretch();
    tool(QStringLiteral("btnPreview"), QStringLiteral("预览"), [this] { preview(); });
    QPushButton *saveButton = tool(QStringLiteral("btnSave"), QStringLiteral("保存"), [this] { save(); });
    // A template that failed to load cannot be saved.
    saveButton->setEnabled(!m_failed);
    tool(QStringLiteral("btnClose"), QStringLiteral("关闭"), [this] { reject(); });
    root->addLayout(tools);

    auto *split = new QSplitter(this);
    m_fields = new QListWidget(split);
    m_fields->setObjectName(QStringLiteral("lstFields"));
    m_fields->setAccessibleName(QStringLiteral("字段"));
    m_fields->setToolTip(QStringLiteral("双击把字段放到当前区域"));
    // Fields offered by the template's source come first, shown as caption（name）, with detail row
    // fields marked; the data roles hold the name and the suggested format.
    if (const Printing::Source *src = Printing::sourceFor(m_name)) {
        auto add = [&](const Printing::FieldDef &f, const QString &group) {
            auto *it = new QListWidgetItem(QStringLiteral("%1（%2）%3").arg(f.caption, f.name, group), m_fields);
            it->setData(Qt::UserRole, f.name);
            it->setData(Qt::UserRole + 1, f.format);
        };
        for (const auto &f : src->header) add(f, QString());
        for (const auto &f : src->rows) add(f, QStringLiteral(" · 明细"));
    }
    // Field names the layout already uses but the source does not list are added as well, found by
    // their full-width parenthesised name; these carry no format.
    for (const QString &name : m_doc->layout().fieldNames())
        if (m_fields->findItems(QStringLiteral("（%1）").arg(name), Qt::MatchContains).isEmpty()) {
            auto *it = new QListWidgetItem(QStringLiteral("%1（%1）").arg(name), m_fields);
            it->setData(Qt::UserRole, name);
        }
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *it) { addField(it->data(Qt::UserRole).toString()); });

    m_scene = new QGraphicsScene(this);
    m_scene->setBackgroundBrush(QColor(0xC8, 0xC8, 0xC8));
    m_view = new QGraphicsView(m_scene, split);
    m_view->setObjectName(QStringLiteral("viewPage"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    // Millimetres on the screen at about their real size.
    const double k = logicalDpiX() / 25.4;
    m_view->scale(k, k);
    // Only a single selected item maps to a reference; several items or none give an invalid one,
    // which disables the item panel.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        const auto items = m_scene->selectedItems();
        ItemRef ref;
        if (items.size() == 1)
            if (auto *r = dynamic_cast<QGraphicsRectItem *>(items.first())) ref = m_views.value(r);
        // Selecting the same item again does nothing.
        if (ref == m_selected && ref.isValid()) return;
        // An empty selection while a rebuild is queued leaves m_selected alone, so the rebuild can
        // still select the item just changed or added.
        if (!items.isEmpty() || !m_rebuildPending) m_selected = ref;
        showProperties();
    });

    auto *scroll = new QScrollArea(split);
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildPanel());
    split->addWidget(m_fields);
    split->addWidget(m_view);
    split->addWidget(scroll);
    split->setSizes({200, 700, 300});
    root->addWidget(split, 1);
}

QWidget *TFrmRepDesign::buildPanel()
{
    auto *panel = new QWidget(this);
    auto *v = new QVBoxLayout(panel);
    auto row = [](QFormLayout *form, const QString &caption, QWidget *input) {
        form->addRow(inputLabel(caption, input, input->parentWidget()), input);
    };

    auto *pageBox = new QGroupBox(QStringLiteral("页面"), panel);
    auto *pf = new QFormLayout(pageBox);
    m_title = new QLineEdit(pageBox);
    m_title->setObjectName(QStringLiteral("edtTitle"));
    // Paper sides run from 20 to 2000 mm and margins from 0 to 500 mm.
    m_pageW = mmBox(QStringLiteral("edtPageWidth"), 2000, pageBox);
    m_pageH = mmBox(QStringLiteral("edtPageHeight"), 2000, pageBox);
    m_pageW->setMinimum(20);
    m_pageH->setMinimum(20);
    m_marginL = mmBox(QStringLiteral("edtMarginLeft"), 500, pageBox);
    m_marginT = mmBox(QStringLiteral("edtMarginTop"), 500, pageBox);
    m_marginR = mmBox(QStringLiteral("edtMarginRight"), 500, pageBox);
    m_marginB = mmBox(QStringLiteral("edtMarginBottom"), 500, pageBox);
    for (QDoubleSpinBox *b : {m_marginL, m_marginT, m_marginR, m_marginB}) b->setMinimum(0);
    row(pf, QStringLiteral("标题"), m_title);
    row(pf, QStringLiteral("纸宽"), m_pageW);
    row(pf, QStringLiteral("纸高"), m_pageH);
    row(pf, QStringLiteral("左边距"), m_marginL);
    row(pf, QStringLiteral("上边距"), m_marginT);
    row(pf, QStringLiteral("右边距"), m_marginR);
    row(pf, QStringLiteral("下边距"), m_marginB);
    for (QDoubleSpinBox *b : {m_pageW, m_pageH, m_marginL, m_marginT, m_marginR, m_marginB})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { pageEdited(); });
    // The title is committed only when editing finishes, not on each keystroke.
    connect(m_title, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling) m_doc->setTitle(m_title->text());
    });
    v->addWidget(pageBox);

    auto *bandBox = new QGroupBox(QStringLiteral("区域"), panel);
    auto *bf = new QFormLayout(bandBox);
    m_band = new QComboBox(bandBox);
    m_band->setObjectName(QStringLiteral("cbBand"));
    // The combo box index equals the band number, which setCurrentBand relies on.
    for (int i = 0; i < BandCount; ++i) m_band->addItem(bandCaption(BandKind(i)), i);
    m_band->setCurrentIndex(int(BandKind::Header));
    m_bandHeight = mmBox(QStringLiteral("edtBandHeight"), 2000, bandBox);
    m_bandHeight->setMinimum(0);
    row(bf, QStringLiteral("当前区域"), m_band);
    row(bf, QStringLiteral("区域高度"), m_bandHeight);
    // Showing another band's height is done under m_filling so it does not push a height change.
    connect(m_band, &QComboBox::currentIndexChanged, this, [this] {
        m_filling = true;
        m_bandHeight->setValue(m_doc->layout().band(currentBand()).height);
        m_filling = false;
    });
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this] { bandEdited(); });
    v->addWidget(bandBox);

    auto *itemBox = new QGroupBox(QStringLiteral("项目属性"), panel);
    m_itemBox = itemBox;
    auto *f = new QFormLayout(itemBox);
    m_x = mmBox(QStringLiteral("edtX"), 2000, itemBox);
    m_y = mmBox(QStringLiteral("edtY"), 2000, itemBox);
    m_w = mmBox(QStringLiteral("edtW"), 2000, itemBox);
    m_h = mmBox(QStringLiteral("edtH"), 2000, itemBox);
    m_w->setMinimum(0);
    m_h->setMinimum(0);
    m_text = new QLineEdit(itemBox);
    m_text->setObjectName(QStringLiteral("edtText"));
    m_field = new QComboBox(itemBox);
    m_field->setObjectName(QStringLiteral("cbField"));
    m_field->setEditable(true);
    // The field box lists the names in the field list as it is now; it is editable so other names
    // can be typed.
    for (int i = 0; i < m_fields->count(); ++i) m_field->addItem(m_fields->item(i)->data(Qt::UserRole).toString());
    m_font = new QFontComboBox(itemBox);
    m_font->setObjectName(QStringLiteral("cbFont"));
    m_fontSize = new QDoubleSpinBox(itemBox);
    m_fontSize->setObjectName(QStringLiteral("edtFontSize"));
    m_fontSize->setRange(0, 200);
    m_fontSize->setDecimals(1);
    // A size of 0 shows as 默认 and leaves the item on the template's size.
    m_fontSize->setSpecialValueText(QStringLiteral("默认"));
    m_bold = new QCheckBox(QStringLiteral("粗体"), itemBox);
    m_bold->setObjectName(QStringLiteral("chkBold"));
    m_italic = new QCheckBox(QStringLiteral("斜体"), itemBox);
    m_italic->setObjectName(QStringLiteral("chkItalic"));
    m_frame = new QCheckBox(QStringLiteral("边框"), itemBox);
    m_frame->setObjectName(QStringLiteral("chkFrame"));
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), itemBox);
    m_wrap->setObjectName(QStringLiteral("chkWrap"));
    m_blankZero = new QCheckBox(QStringLiteral("零不显示"), itemBox);
    m_blankZero->setObjectName(QStringLiteral("chkBlankZero"));
    m_align = new QComboBox(itemBox);
    m_align->setObjectName(QStringLiteral("cbAlign"));
    // Only horizontal alignment is chosen here; propertyEdited keeps the item's vertical bits.
    m_align->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    m_align->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    m_align->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    m_format = new QComboBox(itemBox);
    m_format->setObjectName(QStringLiteral("cbFormat"));
    for (const auto &c : formatChoices()) m_format->addItem(c.second, c.first);
    m_aggregate = new QComboBox(itemBox);
    m_aggregate->setObjectName(QStringLiteral("cbAggregate"));
    m_aggregate->addItem(QStringLiteral("无"), QString());
    m_aggregate->addItem(QStringLiteral("求和"), QStringLiteral("sum"));
    m_aggregate->addItem(QStringLiteral("计数"), QStringLiteral("count"));
    m_lineWidth = mmBox(QStringLiteral("edtLineWidth"), 20, itemBox);
    m_lineWidth->setMinimum(0);
    m_lineWidth->setSingleStep(0.1);
    row(f, QStringLiteral("左"), m_x);
    row(f, QStringLiteral("上"), m_y);
    row(f, QStringLiteral("宽"), m_w);
    row(f, QStringLiteral("高"), m_h);
    row(f, QStringLiteral("文字"), m_text);
    row(f, QStringLiteral("字段"), m_field);
    row(f, QStringLiteral("字体"), m_font);
    row(f, QStringLiteral("字号"), m_fontSize);
    row(f, QStringLiteral("对齐"), m_align);
    row(f, QStringLiteral("格式"), m_format);
    row(f, QStringLiteral("合计方式"), m_aggregate);
    row(f, QStringLiteral("线宽"), m_lineWidth);
    for (QCheckBox *c : {m_bold, m_italic, m_frame, m_wrap, m_blankZero}) {
        c->setAccessibleName(c->text());
        f->addRow(c);
    }
    // Makes a slot that reports its box's merge key to propertyEdited.
    auto edited = [this](int key) { return [this, key] { propertyEdited(key); }; };
    connect(m_x, &QDoubleSpinBox::valueChanged, this, edited(KeyX));
    connect(m_y, &QDoubleSpinBox::valueChanged, this, edited(KeyY));
    connect(m_w, &QDoubleSpinBox::valueChanged, this, edited(KeyW));
    connect(m_h, &QDoubleSpinBox::valueChanged, this, edited(KeyH));
    // textEdited fires only for typing, not for setText in showProperties.
    connect(m_text, &QLineEdit::textEdited, this, edited(KeyText));
    connect(m_field, &QComboBox::currentTextChanged, this, edited(KeyField));
    connect(m_font, &QFontComboBox::currentFontChanged, this, edited(KeyFont));
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, edited(KeyFontSize));
    connect(m_align, &QComboBox::currentIndexChanged, this, edited(KeyAlign));
    connect(m_format, &QComboBox::currentIndexChanged, this, edited(KeyFormat));
    connect(m_aggregate, &QComboBox::currentIndexChanged, this, edited(KeyAggregate));
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this, edited(KeyLine));
    for (QCheckBox *c : {m_bold, m_italic, m_frame, m_wrap, m_blankZero})
        connect(c, &QCheckBox::toggled, this, [this] { propertyEdited(-1); });
    v->addWidget(itemBox);
    v->addStretch();
    return panel;
}

// The band is read from the item data but set by index; both agree because the combo box was
// filled in band order.
BandKind TFrmRepDesign::currentBand() const { return BandKind(m_band->currentData().toInt()); }
void TFrmRepDesign::setCurrentBand(BandKind band) { m_band->setCurrentIndex(int(band)); }

QPointF TFrmRepDesign::bandOrigin(BandKind band) const
{
    const Template &t = m_doc->layout();
    double y = t.margins.top();
    // With a top margin of 10 mm and a first band 20 mm high, the second band starts at 10 + 5 +
    // 20 + 5 = 40 mm.
    for (int i = 0; i < int(band); ++i) y += BandGap + t.bands[i].height;
    return {t.margins.left(), y + BandGap};
}

void TFrmRepDesign::rebuild()
{
    // Cleared first, so any change from here on queues a new rebuild.
    m_rebuildPending = false;
    const ItemRef keep = m_selected;
    m_filling = true;
    // Signals are blocked so clearing the scene does not report an empty selection and wipe
    // m_selected; m_filling keeps the box updates below from being taken as edits.
    m_scene->blockSignals(true);
    m_scene->clear();
    m_views.clear();
    const Template &t = m_doc->layout();
    const double bottom = bandOrigin(BandKind(BandCount - 1)).y() + t.band(BandKind(BandCount - 1)).height + t.margins.bottom();
    // The white page grows to hold every band; the red line then marks the paper height whenever
    // the bands end short of it or more than 0.01 mm past it.
    const double pageHeight = std::max(bottom, t.pageSize.height());
    auto *page = m_scene->addRect(QRectF(0, 0, t.pageSize.width(), pageHeight), QPen(Qt::black, 0.2), Qt::white);
    // The z values keep the page, strips, labels and band outlines under the items, which stay at
    // 0.
    page->setZValue(-10);
    // The paper's real end, when the bands are shorter than the page.
    if (pageHeight > t.pageSize.height() + 0.01 || bottom < t.pageSize.height())
        m_scene->addLine(0, t.pageSize.height(), t.pageSize.width(), t.pageSize.height(), QPen(Qt::red, 0.3, Qt::DashLine))->setZValue(-5);
    for (int i = 0; i < BandCount; ++i) {
        const BandKind kind = BandKind(i);
        const Band &band = t.band(kind);
        const QPointF o = bandOrigin(kind);
        auto *strip = m_scene->addRect(QRectF(0, o.y() - BandGap, t.pageSize.width(), BandGap), Qt::NoPen, QColor(0xE6, 0xFF, 0xFF));
        strip->setZValue(-8);
        auto *label = m_scene->addSimpleText(QStringLiteral("%1  %2 mm").arg(bandCaption(kind)).arg(band.height, 0, 'f', 1));
        label->setFont(QFont(t.font.family, 30));
        // The label is set in a large font and scaled to a tenth to fit the strip.
        label->setScale(0.1);
        label->setPos(1, o.y() - BandGap + 0.8);
        label->setZValue(-7);
        auto *area = m_scene->addRect(QRectF(o, QSizeF(t.contentWidth(), band.height)), QPen(QColor(160, 160, 160), 0.15, Qt::DotLine));
        area->setZValue(-6);
        for (int n = 0; n < band.items.size(); ++n) {
            const ItemRef ref{kind, n};
            auto *v = new ItemView(this, ref, band.items[n], t);
            // Item rects are relative to their band's origin; m_views maps each view back to its
            // reference.
            v->setPos(o + band.items[n].rect.topLeft());
            m_scene->addItem(v);
            m_views.insert(v, ref);
        }
    }
    // Leaves 10 mm of grey around the page.
    m_scene->setSceneRect(QRectF(-10, -10, t.pageSize.width() + 20, pageHeight + 20));
    m_scene->blockSignals(false);

    m_title->setText(t.title);
    m_pageW->setValue(t.pageSize.width());
    m_pageH->setValue(t.pageSize.height());
    m_marginL->setValue(t.margins.left());
    m_marginT->setValue(t.margins.top());
    m_marginR->setValue(t.margins.right());
    m_marginB->setValue(t.margins.bottom());
    m_bandHeight->setValue(t.band(currentBand()).height);
    m_filling = false;
    // The old selection is kept only if its item still exists, and is selected with signals
    // blocked so selectionChanged does not run again.
    m_selected = m_doc->item(keep) ? keep : ItemRef();
    if (QGraphicsRectItem *v = viewOf(m_selected)) {
        m_scene->blockSignals(true);
        v->setSelected(true);
        m_scene->blockSignals(false);
    }
    showProperties();
}

QGraphicsRectItem *TFrmRepDesign::viewOf(const ItemRef &ref) const
{
    // A linear search, since m_views maps views to references and not the reverse.
    for (auto it = m_views.constBegin(); it != m_views.constEnd(); ++it)
        if (it.value() == ref) return it.key();
    return nullptr;
}

void TFrmRepDesign::select(const ItemRef &ref)
{
    // Selects ref in the scene without firing selectionChanged and moves the band box to the
    // item's band; a reference to no item clears the selection.
    m_selected = m_doc->item(ref) ? ref : ItemRef();
    m_scene->blockSignals(true);
    m_scene->clearSelection();
    if (QGraphicsRectItem *v = viewOf(m_selected)) v->setSelected(true);
    m_scene->blockSignals(false);
    if (m_selected.isValid()) setCurrentBand(m_selected.band);
    showProperties();
}

void TFrmRepDesign::showProperties()
{
    const Item *it = m_doc->item(m_selected);
    m_itemBox->setEnabled(it != nullptr);
    if (!it) return;
    // m_filling is saved and restored because rebuild calls this while already filling.
    const bool wasFilling = m_filling;
    m_filling = true;
    // Each setValue below fires its box's edit slot, which returns at once under m_filling.
    m_x->setValue(it->rect.x());
    m_y->setValue(it->rect.y());
    m_w->setValue(it->rect.width());
    m_h->setValue(it->rect.height());
    m_text->setText(it->text);
    m_field->setCurrentText(it->field);
    // An item with no family of its own shows the template's font.
    m_font->setCurrentFont(QFont(it->font.family.isEmpty() ? m_doc->layout().font.family : it->font.family));
    m_fontSize->setValue(it->font.size);
    m_bold->setChecked(it->font.bold);
    m_italic->setChecked(it->font.italic);
    m_frame->setChecked(it->frame);
    m_wrap->setChecked(it->wrap);
    m_blankZero->setChecked(it->blankZero);
    // A horizontal centre flag selects 居中, otherwise a right flag selects 右对齐, otherwise 左对齐.
    m_align->setCurrentIndex(it->align & Qt::AlignHCenter ? 1 : (it->align & Qt::AlignRight ? 2 : 0));
    // findData gives -1 for a key not in the list, and max turns that into the first entry, 无.
    m_format->setCurrentIndex(std::max(0, m_format->findData(it->format)));
    m_aggregate->setCurrentIndex(std::max(0, m_aggregate->findData(it->aggregate)));
    m_lineWidth->setValue(it->lineWidth);
    // Position, size and line width stay editable for every type; font and layout boxes only for
    // text and fields; format, totals and 零不显示 only for fields.
    const bool text = it->type == ItemType::Text, field = it->type == ItemType::Field;
    m_text->setEnabled(text);
    m_field->setEnabled(field);
    for (QWidget *w : std::initializer_list<QWidget *>{m_font, m_fontSize, m_bold, m_italic, m_frame, m_wrap, m_align})
        w->setEnabled(text || field);
    for (QWidget *w : std::initializer_list<QWidget *>{m_format, m_aggregate, m_blankZero}) w->setEnabled(field);
    m_filling = wasFilling;
}

void TFrmRepDesign::propertyEdited(int mergeKey)
{
    if (m_filling) return;
    const Item *cur = m_doc->item(m_selected);
    if (!cur) return;
    // The new item starts as a copy of the current one and takes the boxes' values, but only for
    // the parts its type uses.
    Item it = *cur;
    it.rect = QRectF(m_x->value(), m_y->value(), m_w->value(), m_h->value());
    if (it.type == ItemType::Text) it.text = m_text->text();
    // A field box cleared to blank keeps the old field name.
    if (it.type == ItemType::Field && !m_field->currentText().trimmed().isEmpty()) it.field = m_field->currentText().trimmed();
    if (it.type == ItemType::Text || it.type == ItemType::Field) {
        const QString family = m_font->currentFont().family();
        // The template's own family is stored as empty, so the item keeps following the template
        // font.
        it.font.family = family == m_doc->layout().font.family ? QString() : family;
        it.font.size = m_fontSize->value();
        it.font.bold = m_bold->isChecked();
        it.font.italic = m_italic->isChecked();
        it.frame = m_frame->isChecked();
        it.wrap = m_wrap->isChecked();
        // Horizontal bits come from the box, vertical bits from the item.
        it.align = Qt::Alignment(m_align->currentData().toInt()) | (it.align & Qt::AlignVertical_Mask);
    }
    if (it.type == ItemType::Field) {
        it.format = m_format->currentData().toString();
        it.aggregate = m_aggregate->currentData().toString();
        it.blankZero = m_blankZero->isChecked();
    }
    it.lineWidth = m_lineWidth->value();
    // changeItem ignores an unchanged item and merges with the previous change when the merge key
    // and item match.
    m_doc->changeItem(m_selected, it, mergeKey);
}

void TFrmRepDesign::bandEdited()
{
    if (!m_filling) m_doc->setBandHeight(currentBand(), m_bandHeight->value());
}

void TFrmRepDesign::pageEdited()
{
    if (m_filling) return;
    // All six boxes are read each time, so a change in one box sends the whole page.
    m_doc->setPage(QSizeF(m_pageW->value(), m_pageH->value()),
                   QMarginsF(m_marginL->value(), m_marginT->value(), m_marginR->value(), m_marginB->value()));
}

void TFrmRepDesign::itemDragged(const ItemRef &ref, const QRectF &sceneRect)
{
    const Item *cur = m_doc->item(ref);
    if (!cur) return;
    Item it = *cur;
    const QPointF o = bandOrigin(ref.band);
    // Scene coordinates become band coordinates; the item stays in its band even if dropped over
    // another one, and its coordinates can turn negative.
    it.rect = QRectF(sceneRect.topLeft() - o, sceneRect.size());
    m_selected = ref;
    // No merge key is passed, so each drag or resize is its own undo step.
    m_doc->changeItem(ref, it);
}

ItemRef TFrmRepDesign::addItem(ItemType type)
{
    if (type == ItemType::Field) {
        QListWidgetItem *cur = m_fields->currentItem();
        // A field uses the highlighted field list entry, or COMname when none is highlighted.
        return addField(cur ? cur->data(Qt::UserRole).toString() : QStringLiteral("COMname"));
    }
    Item it;
    it.type = type;
    switch (type) {
    case ItemType::Text:
        it.text = QStringLiteral("文本");
        // New items start 2 mm from the band's left edge and 1 mm down.
        it.rect = QRectF(2, 1, 40, 6);
        break;
    // A line starts with zero height, which paint draws as a horizontal line.
    case ItemType::Line: it.rect = QRectF(2, 1, 60, 0); break;
    case ItemType::Box: it.rect = QRectF(2, 1, 40, 12); break;
    case ItemType::Picture: {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), QString(), QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
        if (file.isEmpty()) return {};
        QFile f(file);
        // The size is checked before reading; a file too large or unreadable adds nothing and
        // returns an invalid reference.
        if (f.size() > MaxPictureBytes || !f.open(QIODevice::ReadOnly)) {
            ShowInfo(QStringLiteral("图片过大或不能读取，请选择2MB以内的图片！"), this);
            return {};
        }
        it.picture = f.readAll();
        QImage img;
        if (!img.loadFromData(it.picture)) {
            ShowInfo(QStringLiteral("不是有效的图片文件！"), this);
            return {};
        }
        // The width is 30 mm and the height follows the image: a 600 by 300 image gets 30 × 300 /
        // 600 = 15 mm; max guards against a zero width.
        it.rect = QRectF(2, 1, 30, 30.0 * img.height() / std::max(1, img.width()));
        break;
    }
    case ItemType::Field: break;
    }
    const BandKind band = currentBand();
    // A band too short for the new item grows to the item's bottom plus 1 mm, rounded up: the
    // default text box ends at 7 mm, so the band becomes 8 mm. The growth is its own undo step
    // before the add.
    if (m_doc->layout().band(band).height < it.rect.bottom() + 1) m_doc->setBandHeight(band, std::ceil(it.rect.bottom() + 1));
    const ItemRef ref = m_doc->addItem(band, it);
    m_selected = ref;
    return ref;
}

ItemRef TFrmRepDesign::addField(const QString &name)
{
    // A blank name adds nothing and returns an invalid reference.
    if (name.trimmed().isEmpty()) return {};
    Item it;
    it.type = ItemType::Field;
    it.field = name.trimmed();
    it.rect = QRectF(2, 1, 40, 6);
    for (int i = 0; i < m_fields->count(); ++i)
        if (m_fields->item(i)->data(Qt::UserRole).toString() == it.field) it.format = m_fields->item(i)->data(Qt::UserRole + 1).toString();
    // Money and number fields start right aligned and vertically centred.
    if (it.format == QLatin1String("money") || it.format == QLatin1String("number")) it.align = Qt::AlignRight | Qt::AlignVCenter;
    const BandKind band = currentBand();
    // The band is raised to 8 mm if it is lower, as a separate undo step.
    if (m_doc->layout().band(band).height < 8) m_doc->setBandHeight(band, 8);
    const ItemRef ref = m_doc->addItem(band, it);
    m_selected = ref;
    return ref;
}

void TFrmRepDesign::deleteSelected()
{
    if (m_selected.isValid()) m_doc->removeItem(m_selected);
}

void TFrmRepDesign::removedItem(const ItemRef &ref)
{
    // A removal moves later items in the band down by one, so the selected index follows: with 3
    // selected and 1 removed, the selection becomes 2.
    if (m_selected == ref) m_selected = {};
    else if (m_selected.band == ref.band && m_selected.index > ref.index) --m_selected.index;
}

bool TFrmRepDesign::save()
{
    if (m_failed) return false;
    try {
        // A write failure shows its message and leaves the document marked modified.
        Report::save(m_doc->layout(), m_path);
    } catch (const RuleError &e) {
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Information, this);
        return false;
    }
    // Marked clean before the register update, so a database failure there is reported but the
    // save still counts and true is returned.
    m_doc->setSaved();
    try {
        ReportRegister::recordDesign(appDatabase(), m_name, m_doc->layout().pageSize.height());
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("ReportDesigner"), QStringLiteral("btnSaveClick"), m_name);
    }
    return true;
}

void TFrmRepDesign::preview()
{
    try {
        const Database db = appDatabase();
        Printing::PreparedPrint p;
        p.templateName = m_name;
        // Preview uses the current, unsaved layout, filled with sample data for this template.
        p.layout = m_doc->layout();
        p.data = Printing::sampleData(db, m_name, p.layout, DM_data ? DM_data->UserName : QString());
        p.heightUnits = GetReportHeight(m_name, db);
        OutputPrint(p, PrintJob::Preview, {}, this);
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("系统提示"), e.message(), QMessageBox::Information, this);
    }
}

void TFrmRepDesign::reject()
{
    // A modified document asks whether to save; answering no closes without saving, and a failed
    // save keeps the dialog open. A template that failed to load skips the question.
    if (m_doc->isModified() && !m_failed && AskConfirm(QStringLiteral("报表已修改，是否保存？"), this) && !save()) return;
    QDialog::reject();
}

void TFrmRepDesign::keyPressEvent(QKeyEvent *event)
{
    // Delete removes the selected item only while the page view has focus, so Delete pressed
    // elsewhere in the dialog keeps its usual meaning.
    if (event->key() == Qt::Key_Delete && m_view->hasFocus()) {
        deleteSelected();
        return;
    }
    QDialog::keyPressEvent(event);
}

#pragma once
#include "printing/ReportDesign.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsView;
class QLineEdit;
class QListWidget;
class QSpinBox;

// The report designer: the page drawn to scale with its bands one under the
// other, items placed, dragged and resized with the mouse, a palette to add
// texts, fields, lines, boxes and pictures, the document's fields offered by
// name, the selected item's properties and the band heights beside the page,
// undo and redo, preview and save. Saving writes the template file and
// records the design in the register (height and time).
class TFrmRepDesign : public QDialog {
    Q_OBJECT
public:
    TFrmRepDesign(const QString &reportName, QWidget *parent = nullptr);

    bool loadFailed() const { return m_failed; }
    QString reportName() const { return m_name; }
    Report::DesignDocument *document() const { return m_doc; }
    QGraphicsView *view() const { return m_view; }
    QGraphicsScene *scene() const { return m_scene; }
    Report::ItemRef selected() const { return m_selected; }
    void select(const Report::ItemRef &ref);
    // The band new items go to.
    Report::BandKind currentBand() const;
    void setCurrentBand(Report::BandKind band);
    // Palette: a new item of that kind in the current band.
    Report::ItemRef addItem(Report::ItemType type);
    Report::ItemRef addField(const QString &name);
    void deleteSelected();
    // The scene item drawing an item; nullptr when none.
    QGraphicsRectItem *viewOf(const Report::ItemRef &ref) const;
    // Where a band's top left (at the left margin) lies in the scene (mm).
    QPointF bandOrigin(Report::BandKind band) const;
    // An item was dragged or resized on the page (scene coordinates, mm).
    void itemDragged(const Report::ItemRef &ref, const QRectF &sceneRect);

    bool save();
    void preview();
    // Draws the layout again (done after every change).
    void rebuild();

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildUi();
    QWidget *buildPanel();
    void showProperties();
    void propertyEdited(int mergeKey);
    void bandEdited();
    void pageEdited();
    void removedItem(const Report::ItemRef &ref);

    QString m_name;
    QString m_path;
    bool m_failed = false;
    Report::DesignDocument *m_doc = nullptr;
    Report::ItemRef m_selected;
    bool m_filling = false;
    bool m_rebuildPending = false;

    QGraphicsScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    QHash<QGraphicsRectItem *, Report::ItemRef> m_views;
    QListWidget *m_fields = nullptr;

    QComboBox *m_band = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QDoubleSpinBox *m_pageW = nullptr, *m_pageH = nullptr;
    QDoubleSpinBox *m_marginL = nullptr, *m_marginT = nullptr, *m_marginR = nullptr, *m_marginB = nullptr;
    QLineEdit *m_title = nullptr;

    QWidget *m_itemBox = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr;
    QLineEdit *m_text = nullptr;
    QComboBox *m_field = nullptr;
    QFontComboBox *m_font = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr, *m_italic = nullptr, *m_frame = nullptr, *m_wrap = nullptr, *m_blankZero = nullptr;
    QComboBox *m_align = nullptr, *m_format = nullptr, *m_aggregate = nullptr;
    QDoubleSpinBox *m_lineWidth = nullptr;
};

#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// A result held in memory: named columns (the field in the horizontal
// header's Qt::UserRole, the caption in Qt::DisplayRole) and rows of
// values as computed (Money, numbers, dates, texts). What a statistics
// service returns; grids and charts read it through the item model.
class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QObject *parent = nullptr);
    RowsModel(const QStringList &fields, QObject *parent = nullptr);

    void setFields(const QStringList &fields, const QStringList &captions = {});
    QStringList fields() const { return m_fields; }
    int fieldIndex(const QString &field) const;   // -1 when unknown

    // Replaces every row (a row shorter than the fields is padded).
    void setRows(QVector<QVariantList> rows);
    void appendRow(const QVariantList &row);
    void clear();
    const QVector<QVariantList> &rows() const { return m_rows; }
    QVariant value(int row, const QString &field) const;
    void setValue(int row, const QString &field, const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields, m_captions;
    QVector<QVariantList> m_rows;
};

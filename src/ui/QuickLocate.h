#pragma once
#include <QDialog>

class DataGrid;
class QButtonGroup;
class QLabel;
class QLineEdit;

// "快速定位查询": moves a grid's current row to the first row (in the
// grid's order) whose chosen column matches the typed value: partial and
// ignoring case for text ("模糊定位"), equal for numbers and dates
// ("精确定位"). Over the paged model the search runs in the database and
// nothing is loaded; a model held in memory is searched in memory.
class TFrmQuickLocate : public QDialog {
    Q_OBJECT
public:
    TFrmQuickLocate(DataGrid *grid, int column, QWidget *parent = nullptr);

    // Chooses the column at this model index (-1 for none).
    void chooseColumn(int column);
    int chosenColumn() const;
    bool isExactMode() const;
    QLineEdit *input() const { return m_input; }
    // "查询": checks the input, searches, moves the grid and closes.
    // Returns the row found, -1 otherwise.
    int search();

private:
    DataGrid *m_grid;
    QButtonGroup *m_choices;
    QLabel *m_mode;
    QLineEdit *m_input;
};

// The "搜索" button of list screens: the dialog on the grid and its current
// column. Nothing happens when the grid has no open data.
void QuickLocate(DataGrid *grid, int column, QWidget *parent = nullptr);

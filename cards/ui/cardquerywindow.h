#pragma once
// What the card query windows share: a titled panel of condition fields and
// buttons over a read-only grid that reads its rows as it scrolls, and a
// status bar of caption and value panels. A window adds its fields and
// buttons, lays itself out with finish(), and shows a statement with
// showRows(). Its first show takes the position of child windows (or the
// whole area, for the maximised ones) and runs FormShow().

#include "core/ui/childwindow.h"
#include "core/db/fetchmodel.h"
#include "core/db/tabledef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

namespace report {
class DataSource;
class Report;
}

namespace cards {

// A grid column: the field, its title, how it shows; hidden columns stay in the model.
struct QueryColumn {
    const char *field;
    const char *title;
    db::ColumnType type = db::ColumnType::Text;
    bool hidden = false;
};

class CardQueryWindow : public core::ChildWindow
{
    Q_OBJECT
public:
    CardQueryWindow(const QString &objectName, const QString &caption, bool maximised, QWidget *parent = nullptr);
    ~CardQueryWindow() override;

    QTableView *DBGrid1;
    QStatusBar *sb1;  // nullptr for windows without one

    db::FetchModel *model() const { return m_model; }
    // The text of a status panel (captions and values count alike, from the left).
    QString panelText(int index) const;
    // Rows of the last query (those read so far when there are many).
    int shownRows() const;
    // The value of a field in the current row of the grid.
    QVariant currentValue(const QString &field) const;

public slots:
    void FormShow() override {}

protected:
    // A labelled field of the condition panel at (row, pair).
    QLineEdit *conditionEdit(const char *name, const QString &label, int row, int pair, int width = 130);
    // A field's date button ("..." or ">>>"), shown while the field has the focus.
    QPushButton *dateButton(QLineEdit *edit, const char *name, const QString &text, QWidget *next = nullptr,
                            const QString &format = QStringLiteral("yyyy-MM-dd"));
    // Something else in the panel, at (row, column of the panel's grid).
    void placeInPanel(QWidget *widget, int row, int column, int columnSpan = 1);
    QPushButton *actionButton(const char *name, const QString &text);
    void setPanels(const QStringList &captions);
    // Sets the value panel after caption `caption` (0 for the first caption).
    void setPanelValue(int caption, const QString &value);
    // Lays the window out; without a title, the grid stands alone.
    void finish(const QString &panelTitle, int width, int height);

    // Shows the statement's rows in the grid; false on a database error (shown).
    // Afterwards hasRows() tells whether anything was found.
    bool showRows(db::Query &statement, const QList<QueryColumn> &columns);
    // As showRows, for a read whose failure the caller handles: throws db::DbError.
    void readRows(db::Query &statement, const QList<QueryColumn> &columns);
    bool hasRows() const;
    void clearRows();
    // The empty result of the recharge and balance queries: the message, the
    // first value panel "0", the grid closed, the focus to `first`.
    void nothingFound(QWidget *first);
    // Every row of the last query, for a report: amounts as ten-thousandths, dates as text.
    std::unique_ptr<report::DataSource> reportRows();
    void previewReport(const report::Report &layout);

    void closeEvent(QCloseEvent *event) override;

private:
    void fitColumns(const QList<QueryColumn> &columns, bool read);

    QGridLayout *m_conditions;
    QHBoxLayout *m_buttons;
    QList<QLabel *> m_panels;
    db::FetchModel *m_model;
};

} // namespace cards

#pragma once
// The frame of the manager's report windows: the condition panel (title
// "查询条件", the start and end date edits Edit1 and Edit2 with their ">>>"
// pickers BitBtn1 and BitBtn2, the report's own filters, the buttons), the
// grid DBGrid1 that reads its rows as it scrolls, and the status bar sb1 of
// caption and value panels. A report window gives its ReportSpec, its
// filters and its layout; the frame checks the dates, runs the list and its
// totals in one snapshot, fills the status bar, shows the report's message
// for an empty list and previews the layout of an open, non-empty list.
//
//     class TFormmrcx : public ReportWindow {
//         TFormmrcx() : ReportWindow("TFormmrcx", "日营业查询", reports::businessList()) {
//             finish();
//         }
//         report::Report layout() const override { return reportlayouts::businessLayout(); }
//     };

#include "core/db/fetchmodel.h"
#include "core/ui/childwindow.h"
#include "stock_reports/billreports.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QGridLayout;
class QHBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

namespace report {
class DataSource;
class Report;
} // namespace report

namespace reportui {

// The rows a grid lists, for its printout: read from the grid's own model,
// so that the paper shows what the screen does (a bill settled or deleted
// since the query shows on neither). Every row is read once and held for the
// printout, which lays its pages out from them as often as it needs; amounts
// come as ten-thousandths, dates as the grid shows them. A failed read throws
// DbError.
std::unique_ptr<report::DataSource> gridRows(db::FetchModel &model, const QList<reports::ReportColumn> &columns);
// The plain grid column of a report column.
db::FetchModel::ColumnSpec plainColumn(const reports::ReportColumn &column);
// A report's grid in the list grids' look; a failed read while it scrolls is shown.
void setUpReportGrid(QTableView *grid, db::FetchModel *model);
// The start and end date edits Edit1 and Edit2 of a report window with their
// ">>>" pickers, named as given; a picked start date moves on to the end date.
struct DateEdits {
    QLineEdit *from;
    QLineEdit *to;
    QPushButton *fromPicker;
    QPushButton *toPicker;
};
DateEdits newDateEdits(QWidget *window, const char *fromPicker, const char *toPicker);
// Places a report window's MDI frame at the main window's child corner with
// the window at its designed size (within the area).
void placeReportFrame(QWidget *window, const QSize &designed);
// The condition panel Panel1: the blue title "查询条件" over its content.
QWidget *conditionPanel(QWidget *window, QLayout *content);

class ReportWindow : public core::ChildWindow
{
    Q_OBJECT
public:
    ReportWindow(const QString &objectName, const QString &caption, reports::ReportSpec spec,
                 QWidget *parent = nullptr);
    ~ReportWindow() override;

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *spSkinButton2;  // 查询
    QPushButton *spSkinButton1;  // 打印预览
    QPushButton *spSkinButton4;  // 返回
    QTableView *DBGrid1;
    QStatusBar *sb1;

    db::FetchModel *model() const { return m_model; }
    // The text of a status panel; captions at even, values at odd indexes.
    QString panelText(int index) const;
    // Whether the last query left rows in the grid.
    bool hasRows() const;
    // A field of the grid's current row.
    QVariant currentValue(const QString &field) const;

public slots:
    // The dates: the start the report's days back, the end today.
    void FormShow() override;
    // 查询: true when rows were found.
    virtual bool spSkinButton2Click();
    // 打印预览: the layout over the listed rows, when there are any.
    void spSkinButton1Click();
    void spSkinButton4Click();

protected:
    // The report's layout, with its labels set for this print.
    virtual report::Report layout() const = 0;
    // The conditions beyond the dates, as the controls hold them now.
    virtual QList<reports::Filter> filters() const { return {}; }
    // A check before the query (a combo without a choice); the message, or empty.
    virtual QString refusal() const { return {}; }
    // The value panels after a query that found rows (the totals of the spec by default).
    virtual void showTotals();
    // After an empty list: the value panels emptied (some reports show zeros).
    virtual void clearTotals();
    // An empty list of the range: the totals cleared and the report's message.
    virtual void showEmptyList(const reports::ReportSpec &spec, const reports::DateRange &range);
    // The grid column of a report column (derived columns override).
    virtual db::FetchModel::ColumnSpec columnSpec(const reports::ReportColumn &column) const;

    // The report's spec as the controls choose it now (sort order, titles).
    virtual reports::ReportSpec currentSpec() const { return m_spec; }
    const reports::ReportSpec &spec() const { return m_spec; }
    // How many days before today the start date stands at FormShow.
    void setStartDaysBack(int days) { m_daysBack = days; }
    // The window fills the main window's area when shown.
    void setMaximised(bool on) { m_maximised = on; }
    // The range of the last successful query.
    const reports::DateRange &range() const { return m_range; }

    // A labelled control among the filters, after the date edits.
    void addFilter(const QString &label, QWidget *control);
    // A button before 返回.
    QPushButton *addButton(const char *name, const QString &text);
    void setPanelValue(int pair, const QString &value);
    void setPanelCaptions(const QStringList &captions);
    // Lays the window out; call at the end of the constructor.
    void finish(int width = 900, int height = 600);
    // Empties the grid.
    void clearRows();
    void placeWindow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    reports::ReportSpec m_spec;
    reports::DateRange m_range;
    int m_daysBack = 30;
    bool m_maximised = false;
    QSize m_designed;
    QGridLayout *m_conditions;
    QHBoxLayout *m_buttons;
    QList<QLabel *> m_panels;
    db::FetchModel *m_model;
};

} // namespace reportui

#pragma once
// The order entry of one occupied (or reserved) table ("录入消费数据"), opened
// modally from the table map. On the left the operator finds items by pinyin
// code and category and adds them with a quantity; on the right the table's
// open lines (read for this table alone) with their total, where taste notes
// are typed in place. From here lines are deleted, returned and gifted, a set
// meal applied, the party's details changed, the pre-checkout bill shown and
// the new kitchen lines sent to the kitchen. The line work lives in
// tables::OrderLines; every change there is refused while the cashier's desk
// holds the table for checkout.
//
// Up and Down anywhere in the window but the category list move through the
// item list (an event filter on the window's controls).

#include "core/ui/childwindow.h"
#include "core/ui/numberedit.h"
#include "core/ui/staleuntilread.h"
#include "tables/ui/ftgl.h"
#include "platform/report/reportprinting.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

namespace db {
class Query;
}
namespace tables {
class OrderLines;
enum class OrderOutcome;
}
class OrderLinesGridModel;

class TFormxhjz : public core::ShownOnce<QDialog>
{
    Q_OBJECT
public:
    explicit TFormxhjz(QWidget *parent = nullptr);
    ~TFormxhjz() override;

    // As the map opens it: the table number, the caption and the total set,
    // shown modally, freed afterwards.
    static void open(QWidget *parent, const OrderEntryRequest &request);

    // Where the bill and the kitchen tickets go; tests replace it.
    struct Printing {
        // The modal preview; says whether the operator printed from it.
        std::function<report::PreviewOutcome(const report::Report &, const report::DataSource &, QWidget *)> preview;
        // Straight to the default printer, or to a PDF file when none is set.
        std::function<report::PrintResult(const report::Report &, const report::DataSource &)> print;
        static Printing &current();
    };

    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLineEdit *Edit1;       // pinyin search
    QLabel *Label2;
    NumberEdit *Edit2;      // quantity
    QLabel *Label3;
    QComboBox *ComboBox1;   // small categories
    QPushButton *spSkinButton1;  // 添加
    QTableView *DBGrid2;    // items
    QLabel *Label6;

    QGroupBox *GroupBox2;
    QLabel *Label4;
    QTableView *DBGrid1;    // the table's lines
    QLabel *Label5;
    QLabel *lhj;            // total
    QPushButton *spSkinButton2;  // 修改客人信息
    QPushButton *spSkinButton3;  // 退单(F3)
    QPushButton *spSkinButton4;  // 套餐(F4)
    QPushButton *spSkinButton5;  // 赠送(F6)
    QPushButton *spSkinButton6;  // 结帐前打印(F7)
    QPushButton *spSkinButton8;  // 厨部打印(F9)
    QPushButton *spSkinButton7;  // 返回(F5)

    QLineEdit *Edit3;       // hidden: the table number
    QPushButton *BitBtn1;   // hidden: add

    QMenu *PopupMenu1;
    QAction *N7, *N1, *N2, *N3, *N4, *N5, *N8, *N10, *N11, *N6;

    core::QueryModel *itemsModel() const { return m_items; }
    OrderLinesGridModel *linesModel() const { return m_lines; }

public slots:
    void Edit1Change();
    void ComboBox1Change();
    void spSkinButton1Click();
    void DBGrid2DblClick();
    void BitBtn1Click();
    void DBGrid1DblClick();
    void spSkinButton2Click();
    void spSkinButton3Click();
    void spSkinButton4Click();
    void spSkinButton5Click();
    void spSkinButton6Click();
    void spSkinButton8Click();
    void spSkinButton7Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void N8Click();
    void N10Click();
    void N11Click();

protected:
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One builder per group of controls, in the order the window shows them.
    void buildItemPanel();
    void buildItemGrid();
    void buildLinePanel();
    void buildLineGrid();
    QHBoxLayout *buildTotalRow();
    QHBoxLayout *buildLineButtons();
    void buildHiddenControls();
    void buildPopupMenu();
    void connectHandlers();
    void connectFunctionKeys();
    // Up, Down and Enter from the controls, through the window's event filter.
    void routeArrowAndEnterKeys();

    void FormShow() override;
    void FormClose();
    QString tableNumber() const;
    // The map's caption of the table: GroupBox2's caption up to "->".
    QString tableText() const;
    tables::OrderLines orderLines() const;
    // Reads the table's lines again; to the last line, or back to the line
    // that was current.
    void reopenLines(bool toLast);
    // As reopenLines, without saving a pending edit; throws db::DbError.
    void readLines(bool toLast);
    void showTotal();
    // A pending edit of the lines grid is saved first.
    bool postPendingEdit();
    // The line under the grid's cursor.
    struct CurrentLine {
        qint64 iid = 0;
        QString xmmc, xmmcbz, dl, xl, dw, pyjsm;
        Money price;
    };
    // False when the table has no lines.
    bool currentLine(CurrentLine &line) const;
    // Shows the refusal when the cashier's desk holds the table; true then.
    bool refusedByCheckout();
    // Before a return or a gift of the current line: the desk's hold refused,
    // a pending edit saved, then the line; false, after saying so, when it
    // carries the mark already.
    bool lineToMark(const QString &mark, tables::OrderOutcome marked, CurrentLine &line);
    // Runs a dialog on the bill's lines, bound to the serial the window
    // opened with.
    template <class Dialog, class... Args>
    void execOnBill(Args &&...args);
    // The lines and their total again, after a dialog changed them.
    void showChangedLines();
    void arrowKey(int key);
    // Prints the lines of the query on the kitchen ticket; true when printed.
    // Reads the table's lines not yet sent to the kitchen; says so and gives
    // false when there are none.
    bool openUnsentKitchenLines(db::Query &lines);
    bool printKitchenTicket(const db::Query &lines, bool direct);
    void markSent(const QList<qint64> &iids);

    core::QueryModel *m_items;
    OrderLinesGridModel *m_lines;
    bool m_filling = false;
    // The quantity field got the focus by a click: its offered 1 is selected
    // again when the click is released.
    bool m_selectOfferOnRelease = false;
    QString m_openedSerial;  // ftb.Zdlsh when the window opened
    core::StaleUntilRead m_stale;
};

#pragma once
// The cashier's desk ("前台收银管理"): the candidate tables on the left, the
// tables gathered for the next checkout in the middle and their work lines on
// the right, with the total. A double click gathers a candidate or puts a
// prepared table back; the checkout button opens the checkout dialog.
//
// The desk takes the workstation lock when it is shown. Where another
// workstation holds it, the cashier is asked whether to take it over (after
// that program ended without closing its desk); otherwise the desk only shows
// the work list. Closing the desk gives the lock back and reloads the table map.

#include "core/ui/childwindow.h"
#include "core/ui/staleuntilread.h"

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
namespace core {
class QueryModel;
}

namespace checkout {
class CashierDesk;
class CheckoutLock;
} // namespace checkout

class TFormsygl : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormsygl(QWidget *parent = nullptr);
    ~TFormsygl() override;

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *spSkinButton5;  // 确定
    QTableView *DBGrid1;         // candidates
    QTableView *DBGrid2;         // prepared tables
    QTableView *DBGrid3;         // work lines
    QLabel *Label2;              // 合计金额：
    QLabel *lhj;
    QLabel *lsd;                 // who holds the desk, when another workstation does
    QPushButton *spSkinButton1;  // 优惠 (hidden)
    QPushButton *spSkinButton2;  // 结帐 (F7)
    QPushButton *spSkinButton3;  // 返回 (F5)
    QPushButton *spSkinButton4;  // 帮助&H
    QMenu *PopupMenu1;
    QAction *N1;
    QAction *N2;
    QTimer *Timer1;

    checkout::CheckoutLock &lock() { return *m_lock; }
    // Whether this desk holds the workstation lock.
    bool holdsDesk() const { return m_holds; }

public slots:
    void FormShow() override;
    void DBGrid1DblClick();
    void spSkinButton5Click();
    void Edit1KeyPress();
    void DBGrid2DblClick();
    void spSkinButton2Click();
    void N1Click();
    void spSkinButton3Click();
    void N2Click();
    void spSkinButton1Click();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // One builder per group of controls, in the order the desk shows them.
    QHBoxLayout *buildTopPanel();
    QGroupBox *buildCandidates();
    QGroupBox *buildPreparedTables();
    QGroupBox *buildWorkLines();
    void buildPopupMenu();
    void connectHandlers();

    void FormClose();
    checkout::CashierDesk desk() const;
    // Shows the outcome of a change of the work list; true when it was done.
    bool showOutcome(int outcome);
    // Makes a change of the work list (its DeskOutcome) and shows how it
    // ended; after an outcome that cannot be told, the lists and the total
    // are read again (m_stale). True when it was done.
    bool changeDesk(const std::function<int()> &change);
    void showDeskAgain();
    // The lists and the total as stored now; throws db::DbError.
    void readDesk();
    void reopenCandidates();
    void reopenPrepared();
    void reopenWorkLines(bool byTable);
    void fitWorkLineColumns();
    // The work lines' column of the item name.
    static constexpr int WorkLineNameColumn = 2;
    void refreshTotal();
    void takeDesk();
    // Before a change of the work list: false, after telling the cashier who
    // holds the desk, when another workstation does.
    bool deskFree();
    void showHolder();
    void openCheckout();

    std::unique_ptr<checkout::CheckoutLock> m_lock;
    core::QueryModel *m_candidates = nullptr;
    core::QueryModel *m_prepared = nullptr;
    core::QueryModel *m_lines = nullptr;
    bool m_holds = false;
    bool m_closed = false;
    // After a change of the work list or a posting whose outcome is unknown.
    core::StaleUntilRead m_stale;
};

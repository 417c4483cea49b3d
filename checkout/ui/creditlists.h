#pragma once
// Pieces the windows of credit bills share: the list window of bill headers
// that the signed-bill and arrears windows are made of, and the columns of
// their grids.

#include "core/ui/childwindow.h"
#include "core/ui/gridmodels.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
namespace db {
class Query;
}

namespace creditui {

// The columns of the bill headers: 餐台号, 就餐时间, the time the bill was
// left owing (its title given), 消费金额, 打折后金额 (from the field given),
// 吧台金额 ... 手工单号.
QList<core::GridColumn> billColumns(const QString &owingTitle, const QString &discountedField);

// What a credit bill list shows and names.
struct CreditListLook {
    QString objectName;
    QString caption;
    QString owingTitle;       // the title of the time the bill was left owing
    QString discountedField;  // the field shown as 打折后金额
    QList<int> columnWidths;
    QString choiceCaption;    // the caption of ComboBox1
    int visibleChoices;       // the rows ComboBox1 shows when open
    int helpContext;
};

// A top row with the caption Label1, its drop-down ComboBox1, "补款", the
// window's own buttons, "返回" and help; the grid of bill headers below.
class CreditListWindow : public core::ChildWindow
{
    Q_OBJECT
public:
    QLabel *Label1;
    QComboBox *ComboBox1;
    QPushButton *spSkinButton4;  // 补款
    QPushButton *spSkinButton1;  // 返回
    QPushButton *BitBtn9;        // 帮助&H
    QTableView *DBGrid1;

    core::QueryModel *model() const { return m_model; }

public slots:
    // Lists the bills of the entry chosen in ComboBox1.
    void ComboBox1Change();
    void spSkinButton1Click();

protected:
    CreditListWindow(db::Query &rows, const CreditListLook &look, QWidget *parent);
    // Lays the window out with the window's own buttons after "补款".
    void layOut(const QList<QPushButton *> &ownButtons);
    // Closes the list and empties the grid.
    void closeList();
    // Opens the list on the bills of the entry chosen.
    virtual void openChoice(const QString &choice) = 0;

    void closeEvent(QCloseEvent *event) override;

    db::Query &m_rows;
    core::QueryModel *m_model;

private:
    int m_visibleChoices;
};

} // namespace creditui

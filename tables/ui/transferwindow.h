#pragma once
// What the change-table and merge-tables windows share: the source table
// with its lines and their total, the target table, the move button, "退出"
// and help. The lists are filled when the window is shown and again after
// each move. The move itself is done by tables::TableTransfer.

#include "tables/items/itemwindows.h"
#include "core/db/query.h"
#include "core/ui/childwindow.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

// A child window shown maximised, its lists filled when it is first shown.
class TableTransferWindow : public core::ChildWindow
{
    Q_OBJECT
public:
    QLabel *Label1;
    QComboBox *ComboBox1;  // source
    QLabel *Label2;
    QComboBox *ComboBox2;  // target
    QPushButton *spSkinButton1;  // the move
    QPushButton *spSkinButton2;  // 退出
    QPushButton *spSkinButton3;  // help
    QLabel *Label3;
    QLabel *lhj;
    QTableView *DBGrid1;

    // The tables chosen, by number; empty when none.
    QString sourceTable() const { return m_source; }
    QString targetTable() const { return m_target; }
    core::QueryModel *linesModel() const { return m_model; }

public slots:
    virtual void spSkinButton1Click() = 0;
    void spSkinButton2Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void FormShow() override;

protected:
    TableTransferWindow(const QString &objectName, const QString &caption, const QString &targetLabel,
                        const QString &moveCaption, int helpContext, QWidget *parent);
    void closeEvent(QCloseEvent *event) override;
    // Fills the lists; the change window offers free targets, the merge window occupied ones.
    virtual void fillLists() = 0;
    // After a move, or when the tables changed under the window: nothing
    // chosen, no lines, the lists as the tables are now.
    void resetChoice();
    bool linesOpen() const { return m_lines.isOpen(); }

private:
    db::Query m_lines;
    core::QueryModel *m_model;
    QString m_source;
    QString m_target;
};

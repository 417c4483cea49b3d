#pragma once
// The sign-bill units ("签单单位设置"): an editable grid over qddwb with
// "新增", "保存", "删除", "查询" and "返回". New units go through the data
// module's insert rule on tqddw (code and name required, no rate means 10, a
// name may not be taken); Enter moves along a row and starts a new one after
// the last column; the rate column takes digits and the point only.

#include "core/ui/childwindow.h"
#include <QWidget>

namespace core {
class PostingGridModel;
}
class QLabel;
class QPushButton;
class QTableView;

class TFormqddw : public core::ShownOnce<QWidget>
{
    Q_OBJECT
public:
    explicit TFormqddw(QWidget *parent = nullptr);

    QPushButton *spSkinButton1;  // 新增
    QPushButton *spSkinButton3;  // 保存
    QPushButton *spSkinButton2;  // 删除
    QPushButton *spSkinButton5;  // 查询
    QPushButton *spSkinButton4;  // 返回
    QPushButton *BitBtn9;        // 帮助&H
    QLabel *Label1;
    QTableView *DBGrid1;

    core::PostingGridModel *model() const { return m_model; }

public slots:
    void spSkinButton1Click();
    void spSkinButton3Click();
    void spSkinButton2Click();
    void spSkinButton5Click();
    void spSkinButton4Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow() override;
    void reopen();
    // Commits an open cell editor to the row.
    void commitEditor();

    core::PostingGridModel *m_model;
};

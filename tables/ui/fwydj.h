#pragma once
// The register of waiters: an editable grid over fwydjb with "新增", "删除",
// "保存" and "返回". The work is done by tables::Waiters.

#include "core/ui/childwindow.h"
#include "tables/waiters.h"

#include <QWidget>

namespace core {
class GridDelegate;
}
class QPushButton;
class QTableView;
namespace core {
class TableEditModel;
}

class TFormfwydj : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormfwydj(QWidget *parent = nullptr);

    QTableView *DBGrid1;
    QPushButton *spSkinButton1;  // 新增
    QPushButton *spSkinButton2;  // 删除
    QPushButton *spSkinButton3;  // 保存
    QPushButton *spSkinButton4;  // 查询 (not shown)
    QPushButton *spSkinButton5;  // 返回
    QPushButton *spSkinButton6;  // help

    core::TableEditModel *model() const { return m_model; }

public slots:
    void spSkinButton1Click();
    void spSkinButton2Click();
    void spSkinButton3Click();
    void spSkinButton5Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow() override;
    void reload(int row);
    // Posts a pending row before the cursor leaves it.
    void rowChanged(int current, int previous);

    tables::Waiters m_waiters;
    core::TableEditModel *m_model;
    bool m_posting = false;
};

#pragma once
// The stocktaking history ("盘点查询"): the posted count lines by category and
// pinyin code with their gain or loss, the print preview and the worksheet of
// every posted count.

#include "stock_reports/ui/stockquerypanel.h"

class TFormpdcx : public stock::StockQueryWindow
{
    Q_OBJECT
public:
    explicit TFormpdcx(QWidget *parent = nullptr);

    QPushButton *spSkinButton1; // 查询
    QPushButton *spSkinButton3; // 打印
    QPushButton *spSkinButton4; // 导出Excel
    QPushButton *spSkinButton5; // 返回

public slots:
    void spSkinButton1Click() { listRows(); }
    void spSkinButton3Click() { printRows(); }
    void spSkinButton4Click() { exportRows(); }
    void spSkinButton5Click();

protected:
    int openRows() override;
    QString nothingFound() const override;
    report::Report printLayout() const override;
    TRowDatas exportSheet() override;
    QString nothingToExport() const override;
    QString exportName() const override { return QStringLiteral("盘点报表"); }
    bool exportNeedsList() const override { return true; }
};

#pragma once
// The stock query ("库存查询"): the stock rows by category and pinyin code with
// their value, the print preview and the worksheet.

#include "stock_reports/ui/stockquerypanel.h"

class TFormkccx : public stock::StockQueryWindow
{
    Q_OBJECT
public:
    explicit TFormkccx(QWidget *parent = nullptr);

    QPushButton *spSkinButton5; // 查询
    QPushButton *spSkinButton1; // 打印
    QPushButton *spSkinButton2; // 导出Excel
    QPushButton *spSkinButton3; // 返回

public slots:
    void spSkinButton5Click() { listRows(); }
    void spSkinButton1Click() { printRows(); }
    void spSkinButton2Click() { exportRows(); }
    void spSkinButton3Click();

protected:
    int openRows() override;
    QString nothingFound() const override;
    report::Report printLayout() const override;
    TRowDatas exportSheet() override;
    QString nothingToExport() const override;
    QString exportName() const override { return QStringLiteral("库存报表"); }
};

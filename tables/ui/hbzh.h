#pragma once
// The merge-tables window ("合并餐台"): the lines of one occupied table join
// another occupied table under its bill serial, manual number and waiter; the
// merged-away table becomes free and the target takes its guest count.

#include "tables/ui/transferwindow.h"

class TFormhbzh : public TableTransferWindow
{
    Q_OBJECT
public:
    explicit TFormhbzh(QWidget *parent = nullptr);

public slots:
    void spSkinButton1Click() override;

protected:
    void fillLists() override;
};

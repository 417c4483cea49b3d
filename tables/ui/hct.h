#pragma once
// The change-table window ("换餐台"): the party of an occupied table moves to
// a free table with its lines, bill serial, manual number, waiter, guests and
// opening time; the old table becomes free.

#include "tables/ui/transferwindow.h"

class TFormhct : public TableTransferWindow
{
    Q_OBJECT
public:
    explicit TFormhct(QWidget *parent = nullptr);

public slots:
    void spSkinButton1Click() override;

protected:
    void fillLists() override;
};

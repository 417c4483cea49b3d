#pragma once
// The return dialog ("退单管理"): adds a negative line for some or all of the
// current line's quantity, with the reason. The work is done by
// tables::OrderLines::returnLine.

#include "tables/ui/linereasondialog.h"

class TFormtdgl : public LineReasonDialog
{
    Q_OBJECT
public:
    // fjh: the table; lineIid: the line to return.
    TFormtdgl(const QString &fjh, qint64 lineIid, QWidget *parent = nullptr);

    QLineEdit *Edit6;  // the line's bill number (hidden)

public slots:
    void spSkinButton1Click() override;
};

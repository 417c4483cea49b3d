#pragma once
// The gift dialog ("赠送"): the current line becomes a gift, its amounts 0,
// with the reason. The work is done by tables::OrderLines::giftLine.

#include "tables/ui/linereasondialog.h"

class TFormzsgl : public LineReasonDialog
{
    Q_OBJECT
public:
    // fjh: the table; lineIid: the line to give away.
    TFormzsgl(const QString &fjh, qint64 lineIid, QWidget *parent = nullptr);

public slots:
    void spSkinButton1Click() override;
};

#pragma once
// Rows the checkout tests set up and read back: occupied tables with their
// party, private rooms, items that take discounts or not, open lines, and the
// work lines of the cashier's desk.

#include "core/db/database.h"
#include "core/db/money.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace checkoutrows {

struct TableSpec {
    QString fjh;
    QString name = QStringLiteral("大厅");  // fjmc = fjh + " " + name
    QDateTime opened = QDateTime(QDate(2026, 3, 15), QTime(18, 0, 0));
    QString serial;         // zdlsh; "XH" + fjh when empty
    QString manualNumber;   // sgdh
    int guests = 4;
    QString waiter = QStringLiteral("王五");
    bool privateRoom = false;
    QString hourlyRate;     // bxfy; NULL when empty
    QString state = QStringLiteral("占用");
};
void addTable(db::Database &database, const TableSpec &table);

// A charge item of a big category that takes discounts or not.
void addItem(db::Database &database, const QString &name, bool discountable, const QString &dl = QStringLiteral("厨部"),
             const QString &price = QStringLiteral("10"));

// An open line of the table: quantity, price and amount (xsje = zkhje); returns its iid.
qint64 addLine(db::Database &database, const QString &fjh, const QString &item, double quantity,
               const QString &price, const QString &amount, const QString &dl = QStringLiteral("厨部"));

struct WorkLine {
    qint64 iid = 0;
    int xh = 0;
    QString fjh;
    QString xmmc;
    double sl = 0;
    Money xsje;
    double zkd = 0;
    Money zkhje;
};
// The work lines (ftjzmxlsb) by table number, then iid.
QList<WorkLine> workLines(db::Database &database);
// The fjh column of a list table (dxjzfjb, zbjzfjb) by iid.
QStringList tableList(db::Database &database, const QString &table);
// Every row of the desk's tables and the open lines as text, to compare before and after.
QString snapshot(db::Database &database);

// Credit bills made by the checkout: the items 红烧鱼 (kitchen, 30, takes
// discounts, earns points), 啤酒 (bar, 8) and 茶位 (other, 3), the unit
// "D01 华兴公司" at rate 9, the card type 金卡 (rate 8, 10 points per
// hundred, password), the stored-value card 8001 (balance 100) and the card
// 9001 without stored value, both with the password "246", and the print header.
void addCreditFixture(db::Database &database);
// Table fjh with 红烧鱼 2 x 30, 啤酒 3 x 8 and 茶位 2 x 3 (90 in all),
// gathered at the cashier's desk and posted by the checkout with the method
// (code 11: the unit item) at that time. The bill number ("XH" + fjh), or
// empty when the posting refused.
QString postCreditBill(db::Database &database, const QString &fjh, int method, const QString &unitItem = {},
                       const QDateTime &at = QDateTime(QDate(2026, 3, 15), QTime(20, 0, 0)));

} // namespace checkoutrows

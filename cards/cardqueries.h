#pragma once
// The card queries: issued cards, recharges, refunds, losses, reissues,
// balances, birthdays and the members' consumption. Each is a statement
// built from its conditions (every condition in SQL, typed texts bound,
// LIKE texts escaped) and, where its window shows them, totals from SQL over
// the same conditions. The windows show the statements in a grid that reads
// as it scrolls; the benchmark runs the same functions over a year of rows.
//
// Date conditions cover whole days: "to" includes the last second of its day.

#include "core/db/money.h"
#include "platform/xls/xlswriter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace db {
class Database;
class Query;
}

namespace cards {

// A date field as typed: empty is no condition; other text must be a date.
struct DateField {
    QDate date;        // invalid when empty
    bool bad = false;  // text that is not a date
};
DateField dateField(const QString &text);
// The message for a date text that is not a date.
QString badDateMessage(const QString &text);

// 发卡查询
struct IssuedCardConditions {
    QString cardPrefix;   // Edit1, khkh begins with it
    QDate from, to;       // Edit2, Edit3 on dbkrq (the business date of the issue)
    QString operatorName; // Edit4, jsr
    QString birthday;     // Edit5, csrq "MM-DD"
    QString branch;       // Edit6, fd
};
void issuedCardsStatement(db::Query &statement, const IssuedCardConditions &conditions);
qint64 issuedCardCount(db::Database &database, const IssuedCardConditions &conditions);
// The worksheet of "导出会员": 客户卡号, 客户姓名, 总充值金额, 卡中余额, 生日, 办卡日期, 电话, 会员类型.
TRowDatas issuedCardExportRows(db::Database &database, const IssuedCardConditions &conditions);

// 充值查询
struct RechargeConditions {
    QString cardPrefix;    // Edit1
    QString holderPrefix;  // Edit2
    QDate from, to;        // Edit3, Edit4 on dczrq (business date)
    QString branch;        // Edit5
};
struct RechargeTotals {
    Money issueCash;     // xsje of the vouchers written at card issue
    Money rechargeCash;  // xsje of the recharges
    Money total() const { return issueCash + rechargeCash; }
};
void rechargesStatement(db::Query &statement, const RechargeConditions &conditions);
RechargeTotals rechargeTotals(db::Database &database, const RechargeConditions &conditions);

// 退卡查询: every refund when the card number is empty.
struct RefundConditions {
    QString cardNo;
};
struct CountAndSum {
    qint64 count = 0;
    Money sum;
};
void refundsStatement(db::Query &statement, const RefundConditions &conditions);
CountAndSum refundTotals(db::Database &database, const RefundConditions &conditions);

// 挂失查询: lost cards only.
struct LossConditions {
    QString cardPrefix;
    QString idPrefix;  // the hidden 身份证号 field
};
void lossesStatement(db::Query &statement, const LossConditions &conditions);

// 补卡查询
struct ReissueConditions {
    QString oldPrefix;     // ybh
    QString holderPrefix;  // khmc
};
void reissuesStatement(db::Query &statement, const ReissueConditions &conditions);

// 余额查询
enum class BalanceOrder { CardNo, TotalDesc, BalanceDesc, IssueTime };
struct BalanceConditions {
    QString cardPrefix;
    QString holderPrefix;
    QDate from, to;  // dbkrq
    BalanceOrder order = BalanceOrder::CardNo;
};
struct BalanceTotals {
    Money total;    // sum of cvalue
    Money balance;  // sum of ye
};
void balancesStatement(db::Query &statement, const BalanceConditions &conditions);
BalanceTotals balanceTotals(db::Database &database, const BalanceConditions &conditions);

// 生日查询: birthdays "MM-DD" from..to; a range whose start is later than
// its end runs across the new year (12-20 to 01-10), listed from the start on.
struct BirthdayConditions {
    QString from, to;
};
void birthdaysStatement(db::Query &statement, const BirthdayConditions &conditions);
qint64 birthdayCount(db::Database &database, const BirthdayConditions &conditions);
// The worksheet of "数据导出": 卡号, 客户名称, 电话, 生日.
TRowDatas birthdayExportRows(db::Database &database, const BirthdayConditions &conditions);

// 会员消费查询: the card consumption vouchers of the days, optionally one card.
struct ConsumptionConditions {
    QDate from, to;   // drq
    QString cardNo;   // equal
};
struct ConsumptionTotals {
    Money amount;      // sum of xhje
    Money discounted;  // sum of yhhje
};
void consumptionStatement(db::Query &statement, const ConsumptionConditions &conditions);
ConsumptionTotals consumptionTotals(db::Database &database, const ConsumptionConditions &conditions);
// How many lines a settled bill has.
qint64 billLineCount(db::Database &database, const QString &billSerial);

// Whether a column of the card tables holds money (ten-thousandths).
bool isMoneyField(const QString &field);

// Runs a statement forward and gives its rows as worksheet texts: the
// titles first, then per row the fields' texts (money without trailing
// zeros, dates "yyyy-MM-dd", with the time when it is not midnight).
TRowDatas exportRows(db::Query &statement, const QList<std::pair<QString, QString>> &titlesAndFields);

} // namespace cards

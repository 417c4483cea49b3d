#pragma once
// Points: looking a card up for an exchange, exchanging redeemable points,
// reversing an exchange, and the two points queries (exchanges, points
// earned at checkout) with their totals and the worksheet rows.
//
// Points are kept, compared and shown to four decimals, rounded half to even
// as money is: every statement that changes a card's points stores the result
// rounded to them (pointsAssignment),
// so what the window shows is exactly what the card holds and can all be
// exchanged.
//
// The exchange takes the points off the card only while it holds at least
// that many ("... where kdhzjf >= :points", both sides rounded), and writes
// its row in the same transaction; it does not run on a lost card. A reversal
// applies only to a row still "正常", so reversing twice gives the points back
// once; they go to the card the exchange was made on, under the number it has
// now (after the reissues made since the exchange's time), lost or not.

#include "core/schema/schema.h"
#include "platform/xls/xlswriter.h"

#include <QDate>
#include <QString>

namespace db {
class Database;
class Dialect;
class Query;
}

namespace cards {

struct PointsCard {
    QString cardNo;
    QString holder;   // khmc
    QString phone;    // tell
    QString address;  // addr
    double points = 0;  // kdhzjf
};

enum class PointsLookupOutcome { Found, NeedPassword, NotFound };

// What the exchange window hands over: the card number field, the points
// shown by the lookup, the points typed and the remark.
struct ExchangeRequest {
    QString cardNo;      // Edit1
    QString available;   // Edit6, as the lookup showed it
    QString points;      // Edit7
    QString remark;      // Edit8
    PointsCard card;     // the card the lookup found
};

enum class ExchangeOutcome {
    Exchanged,
    EmptyAvailable,
    ZeroAvailable,
    EmptyCardNo,
    EmptyPoints,
    ZeroPoints,
    BadPoints,       // not a number
    TooMany,         // more than the card holds
    NoCard,
    Lost,
    Failed,
};

struct ExchangeResult {
    ExchangeOutcome outcome = ExchangeOutcome::Failed;
    double exchanged = 0;
    double left = 0;  // the card's points after the exchange
    QString error;    // Failed: the database's text
};

enum class ReversalOutcome { Reversed, NoRow, AlreadyReversed, NoCard, Failed };

// Conditions of the exchange query.
struct ExchangeConditions {
    QDate from, to;
    QString cardNo;       // empty: every card
    bool reversed = false;  // rb2 "冲正" chosen
};

// Conditions of the points-earned query.
struct EarnedConditions {
    QDate from, to;
    QString cardNo;
};

class CardPoints
{
public:
    static inline const QString Valid = QStringLiteral("正常");
    static inline const QString Reversed = QStringLiteral("冲正");

    explicit CardPoints(db::Database &database) : m_db(database) {}

    PointsLookupOutcome lookup(const QString &cardNo, const QString &password, PointsCard *card) const;
    // The refusals before the question; Exchanged means "go on".
    static ExchangeOutcome check(const ExchangeRequest &request);
    // at: the clock at the exchange; the row keeps its day (rq) and the time itself.
    ExchangeResult exchange(const ExchangeRequest &request, const QString &operatorName, const QDateTime &at);
    ReversalOutcome reverse(qint64 iid);

    static QString messageFor(PointsLookupOutcome outcome);
    static QString messageFor(ExchangeOutcome outcome);
    static QString messageFor(ReversalOutcome outcome);
    static QString exchangeQuestion(const QString &points);
    static QString exchangedMessage(const ExchangeResult &result);
    static QString reversalQuestion(const QString &cardNo);

    // The database's text of the last failure answered (also in the log).
    const QString &lastError() const { return m_lastError; }

private:
    ReversalOutcome writeReversal(qint64 iid);

    db::Database &m_db;
    QString m_lastError;
};

// The decimals points are kept at.
constexpr int PointsDecimals = schema::PointsDecimals;
// Points rounded half to even to those decimals.
double roundedPoints(double points);
// "kdhzjf=" + the points the card holds, as shown, with the change ("+ :p",
// "- :p") and rounded to those decimals in the database, for every statement
// that changes a card's points.
QString pointsAssignment(const db::Dialect &dialect, const QString &change);

// A number in its shortest text, to those decimals: 120, 12.5.
QString pointsText(double points);

// The exchange query: the rows, in iid order, and their total of points.
void exchangeStatement(db::Query &statement, const ExchangeConditions &conditions);
double exchangeTotal(db::Database &database, const ExchangeConditions &conditions);

// The points-earned query: rows of cards that exist, by bill; the total over
// every row of the dates (and card), also those of cards that are gone.
void earnedStatement(db::Query &statement, const EarnedConditions &conditions);
double earnedTotal(db::Database &database, const EarnedConditions &conditions);
// The worksheet: titles, then card, name, bill, points, date, operator.
TRowDatas earnedExportRows(db::Database &database, const EarnedConditions &conditions);

} // namespace cards

#pragma once
// Plain routines that many windows share: the keys a numeric edit accepts,
// decimal rounding, amounts in Chinese capital numerals, and the bill serials.
// The widget parts (the key filter object, the grid export) live in core/ui;
// the message box titled "提示" is core::ShowPrompt in context.h.

#include <QChar>
#include <QDate>
#include <QString>

namespace db {
class Database;
class Query;
} // namespace db

namespace core {

// Whether a numeric edit takes the typed character: the digits, the point,
// backspace (8) and Escape (27). Everything else, Enter (13) included, is
// refused. How many points are typed is not checked.
bool isNumericKeyAllowed(QChar key);

// Value rounded to Digits decimals, halves to the even neighbour; Digits below
// 0 count as 0 and above 9 as 9. The value is taken as the shortest decimal
// that reads back as the same double, the text a person sees: 1.015 rounds to
// 1.02 (102 is even) and 1.005 to 1.00, as they would on paper, instead of
// following the binary approximation just below the half. (2, 1.234) gives
// 1.23, (0, 2.5) gives 2, (0, 3.5) gives 4, (1, 0.25) gives 0.2.
// Throws std::overflow_error when the value scaled by 10^Digits leaves the
// 64-bit integer range, or is not a number.
double RoundDecimals(int digits, double value);

// An amount text such as "105.3" in capital numerals with 元, 角, 分 and 整:
// "壹佰零伍元叁角整". Up to ten digits before the point ("1000000000" gives
// 壹拾亿元整); longer texts and texts with signs or separators give no
// meaningful result. "0" gives "元整", an empty text "整", and a third decimal
// is written without a unit ("1.234" gives "壹元贰角叁分肆").
QString AmountToCapitals(const QString &amountText);

// Bill serials: "XH", the date as yymmdd, the operator's id (three characters)
// and a five-digit sequence, one higher than the highest stored serial in
// zdlshb with the same prefix. The sequence ends at 99999 per prefix; asking
// for one more throws db::DbError. zdlshb is a number register
// (db/numberregister.h, which recharge vouchers and stock bills use as well).

// The prefix of the serials of an operator on a day.
QString billSerialPrefix(const QDate &day, const QString &userId);
// The serial after the highest stored one with the prefix (the prefix and
// "00001" when there is none), read through the query. Stores nothing.
QString nextBillSerial(db::Query &query, const QString &prefix);
// The next serial of today's date (the computer's, not the business date) and
// the current operator (CurrentUserId), read on the data module's qlsh.
// Stores nothing: two calls without a store in between give the same serial.
QString NextBillSerial();

// Stores a serial in zdlshb and returns it: the proposed one when it is still
// free, otherwise (or when none is proposed) the next free serial of the
// prefix. Never hands a serial out twice and never gives up because other
// workstations draw at the same time; safe inside an open transaction on
// either back end (db::drawNumber).
QString drawBillSerial(db::Database &database, const QString &prefix, const QString &proposed = QString());
// The same on the data module's connection, for today and the current operator.
QString DrawBillSerial(const QString &proposed = QString());

} // namespace core

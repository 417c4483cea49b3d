#include "routines.h"
#include "context.h"
#include "database.h"
#include "dbhouse.h"
#include "decimal.h"
#include "money.h"
#include "query.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace core {

bool isNumericKeyAllowed(QChar key)
{
    const char16_t c = key.unicode();
    return (c >= u'0' && c <= u'9') || c == u'.' || c == 8 || c == 27;
}

// ---------------------------------------------------------------------------
// Rounding

namespace {
using Wide = exact::Int128;   // room for a 17-digit mantissa times 10^19
} // namespace

double RoundDecimals(int digits, double value)
{
    digits = qBound(0, digits, 9);
    if (!std::isfinite(value))
        throw std::overflow_error("RoundDecimals: the value is not a finite number");

    // The shortest decimal that reads back as this double, as mantissa digits
    // and an exponent: "-1.015e+00".
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    Q_ASSERT(ec == std::errc());
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    Wide mantissa = 0;
    int mantissaDigits = 0;
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            mantissa = mantissa * 10 + (*p - '0');
            ++mantissaDigits;
        }
    }
    int exponent = 0;
    if (p != end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);

    // value * 10^digits = mantissa * 10^shift
    const int shift = exponent - (mantissaDigits - 1) + digits;
    Wide scaled = 0;
    if (mantissa == 0) {
        scaled = 0;
    } else if (shift >= 0) {
        if (shift > 19)
            throw std::overflow_error("RoundDecimals: the scaled value leaves the 64-bit range");
        scaled = mantissa;
        for (int i = 0; i < shift; ++i)
            scaled *= 10;
    } else if (-shift <= 18) {
        Wide divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        scaled = exact::divideHalfEven(mantissa, divisor);
    } // else: at most 17 mantissa digits, far below one half: rounds to 0.
    if (scaled > std::numeric_limits<qint64>::max())
        throw std::overflow_error("RoundDecimals: the scaled value leaves the 64-bit range");

    qint64 scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    const double result = double(qint64(scaled)) / double(scale);
    return negative ? -result : result;
}

// ---------------------------------------------------------------------------
// Capital numerals

namespace {

QString capitalDigit(QChar c)
{
    static const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    if (c >= u'0' && c <= u'9')
        return capitals.at(c.unicode() - u'0');
    return {};
}

// Chosen by the first character of the position's decimal text.
QString integerUnit(int k)
{
    static const QString units = QStringLiteral("元拾佰仟万拾佰仟亿拾");
    return units.at(QString::number(k).at(0).unicode() - u'0');
}

QString fractionUnit(int j)
{
    const QChar lead = QString::number(j).at(0);
    if (lead == u'1')
        return QStringLiteral("角");
    if (lead == u'2')
        return QStringLiteral("分");
    return {};
}

} // namespace

QString AmountToCapitals(const QString &amountText)
{
    QString out;
    bool zeroPending = false;

    const qsizetype point = amountText.indexOf(u'.');
    const QString integerPart = point < 0 ? amountText : amountText.left(point);
    const QString fractionPart = point < 0 ? QString() : amountText.mid(point + 1);

    const int n = int(integerPart.size());
    for (int i = 0; i < n; ++i) {
        const int k = n - 1 - i;
        const QChar digit = integerPart.at(i);
        if (digit == u'0') {
            zeroPending = true;
            if (QString::number(k).at(0) == u'4' && !out.endsWith(u'亿'))
                out += u'万';
            // A ten-digit amount with a zero in the 亿 place still needs the
            // unit after its tens of 亿 (壹拾亿), or the amount reads ten thousand
            // times too small.
            if (k == 8 && !out.isEmpty() && !out.endsWith(u'亿'))
                out += u'亿';
            if (k == 0)
                out += u'元';
        } else {
            if (zeroPending)
                out += u'零';
            out += capitalDigit(digit) + integerUnit(k);
            zeroPending = false;
        }
    }

    for (int j = 1; j <= fractionPart.size(); ++j) {
        const QChar digit = fractionPart.at(j - 1);
        if (digit == u'0') {
            zeroPending = true;
            continue;
        }
        const QString unit = fractionUnit(j);
        if (zeroPending && unit != u"角")
            out += u'零';
        out += capitalDigit(digit) + unit;
        zeroPending = false;
    }

    if (out.contains(u'分'))
        return out;
    return out + u'整';
}

// ---------------------------------------------------------------------------
// Bill serials

namespace {

constexpr int SequenceDigits = 5;
constexpr int LastSequence = 99999;
constexpr int DrawAttempts = 20;

// Inserts the serial; false when it is taken. The insert gives way to an
// existing row instead of failing on the unique index, so nothing fails inside
// the caller's transaction (on PostgreSQL a failed statement would spoil it);
// when another workstation's insert of the same serial is not yet committed,
// PostgreSQL waits for it and then gives way too.
bool storeSerial(db::Database &database, const QString &serial)
{
    db::Query q(database);
    q.setSql(QStringLiteral("insert into zdlshb(zdlsh) values(:zdlsh) on conflict do nothing"));
    q.setParam(QStringLiteral("zdlsh"), serial);
    return q.exec() == 1;
}

QString todaysPrefix()
{
    return billSerialPrefix(core::today(), vars().CurrentUserId);
}

} // namespace

QString billSerialPrefix(const QDate &day, const QString &userId)
{
    return QStringLiteral("XH") + day.toString(QStringLiteral("yyMMdd")) + userId;
}

QString nextBillSerial(db::Query &query, const QString &prefix)
{
    query.close();
    query.setSql(QStringLiteral("select max(zdlsh) as expr1000 from zdlshb where zdlsh like :tbj1 escape '!'"));
    query.setParam(QStringLiteral("tbj1"), db::escapeLike(prefix) + u'%');
    query.open();
    const QString highest = query.text(QStringLiteral("expr1000"));
    if (highest.isEmpty())
        return prefix + QStringLiteral("00001");

    const QString sequence = highest.mid(prefix.size(), SequenceDigits);
    bool digitsOnly = sequence.size() == SequenceDigits;
    for (const QChar c : sequence)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    if (!digitsOnly)
        throw db::DbError(QStringLiteral("the stored bill serial %1 does not carry a five-digit number").arg(highest),
                          query.sql());
    const int number = sequence.toInt();
    if (number >= LastSequence)
        throw db::DbError(QStringLiteral("the bill serials %1 are used up: the last one, %1%2, is taken")
                              .arg(prefix).arg(LastSequence),
                          query.sql());
    return prefix + QStringLiteral("%1").arg(number + 1, SequenceDigits, 10, QLatin1Char('0'));
}

QString NextBillSerial()
{
    return nextBillSerial(dbhouse().qlsh, todaysPrefix());
}

QString drawBillSerial(db::Database &database, const QString &prefix, const QString &proposed)
{
    db::Query query(database);
    QString serial = proposed.trimmed();
    if (serial.isEmpty())
        serial = nextBillSerial(query, prefix);
    for (int attempt = 1;; ++attempt) {
        if (storeSerial(database, serial))
            return serial;
        if (attempt == DrawAttempts)
            throw db::DbError(QStringLiteral("no free bill serial of %1 after %2 attempts").arg(prefix).arg(attempt));
        serial = nextBillSerial(query, prefix);
    }
}

QString DrawBillSerial(const QString &proposed)
{
    return drawBillSerial(dbhouse().adoacccon, todaysPrefix(), proposed);
}

} // namespace core

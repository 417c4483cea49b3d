/*
 * Shared small routines: a key filter for numeric edits, rounding a double half to even, spelling
 * an amount text in capital numerals, and bill serials. Rounding turns the double into its
 * shortest decimal text and works on exact 128-bit integers from there, so no binary error enters
 * the tie decision. The capitals routine walks the integer digits from the left, then the fraction
 * digits, with one pending-zero flag shared by both loops. Each serial routine has a form taking
 * the query or database and prefix, and a form using the data module and today's prefix.
 */
#include "core/routines.h"
#include "core/db/numberregister.h"
#include "core/context.h"
#include "core/db/database.h"
#include "core/dbhouse.h"
#include "platform/decimal/decimal.h"
#include "core/db/money.h"
#include "core/db/query.h"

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
    // Scientific format without a precision gives the shortest text that reads back as the same
    // double, e.g. 1.015 as "1.015e+00", well inside the 64-character buffer.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    Q_ASSERT(ec == std::errc());
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    Wide mantissa = 0;
    int mantissaDigits = 0;
    // The point is skipped, so "1.015" gives mantissa 1015 and mantissaDigits 4.
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            mantissa = mantissa * 10 + (*p - '0');
            ++mantissaDigits;
        }
    }
    int exponent = 0;
    // The '+' is stepped over because from_chars does not accept it, while a '-' is left for
    // from_chars to read, so "e-05" gives -5.
    if (p != end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);

    // value * 10^digits = mantissa * 10^shift
    const int shift = exponent - (mantissaDigits - 1) + digits;
    Wide scaled = 0;
    if (mantissa == 0) {
        scaled = 0;
    } else if (shift >= 0) {
        // From shift 20 up, even a one-digit mantissa exceeds the qint64 range; up to 19, a
        // 17-digit mantissa still fits the 128-bit type, and the range check below catches the
        // rest.
        if (shift > 19)
            throw std::overflow_error("RoundDecimals: the scaled value leaves the 64-bit range");
        scaled = mantissa;
        for (int i = 0; i < shift; ++i)
            scaled *= 10;
    } else if (-shift <= 18) {
        // Worked case (2, 1.015): exponent 0, 4 mantissa digits, shift 0 - 3 + 2 = -1, divisor 10,
        // and 1015 / 10 = 101.5 rounds to the even 102, giving 1.02.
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
    // digits is at most 9, so scale fits a qint64, and scaled is proven within range by the check
    // above.
    const double result = double(qint64(scaled)) / double(scale);
    // The sign is put back only after rounding the magnitude, so ties go the same way on both
    // sides: -2.5 at 0 decimals gives -2.
    return negative ? -result : result;
}

// ---------------------------------------------------------------------------
// Capital numerals

namespace {

QString capitalDigit(QChar c)
{
    static const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // Any non-digit, such as a sign or separator, yields an empty text.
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
    // Only the first character counts, so positions 10 to 19 also give 角.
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

    // Trace "105.3": k=2 gives 壹佰, k=1 is a zero left pending, k=0 gives 零伍元, then 叁角 and, with no
    // 分, 整.
    const int n = int(integerPart.size());
    for (int i = 0; i < n; ++i) {
        const int k = n - 1 - i;
        const QChar digit = integerPart.at(i);
        if (digit == u'0') {
            zeroPending = true;
            // A zero in the 万 place still writes 万 ("100000" gives 壹拾万元整), unless 亿 was just
            // written, as in "100000000".
            if (QString::number(k).at(0) == u'4' && !out.endsWith(u'亿'))
                out += u'万';
            // A ten-digit amount with a zero in the 亿 place still needs the
            // unit after its tens of 亿 (壹拾亿), or the amount reads ten thousand
            // times too small.
            if (k == 8 && !out.isEmpty() && !out.endsWith(u'亿'))
                out += u'亿';
            // The 元 is written even for a trailing zero, so "10" gives 壹拾元 and "0" gives 元.
            if (k == 0)
                out += u'元';
        } else {
            // A run of zeros yields a single 零 before the next nonzero digit.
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
        // No 零 goes before the 角 digit, even after a zero in the units place: "10.5" gives 壹拾元伍角整,
        // while "1.05" gives 壹元零伍分.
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

// zdlshb keeps one row per serial handed out.
const db::NumberRegister BillSerials{QStringLiteral("zdlshb"), QStringLiteral("zdlsh"), 5};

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
    return db::nextNumber(query, BillSerials, prefix);
}

QString NextBillSerial()
{
    return nextBillSerial(dbhouse().qlsh, todaysPrefix());
}

QString drawBillSerial(db::Database &database, const QString &prefix, const QString &proposed)
{
    return db::drawNumber(database, BillSerials, prefix, proposed);
}

QString DrawBillSerial(const QString &proposed)
{
    return drawBillSerial(dbhouse().adoacccon, todaysPrefix(), proposed);
}

} // namespace core

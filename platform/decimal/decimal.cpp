/*
 * Decimal holds a count of ten-thousandths in a 128-bit integer. Every way in (an integer with its
 * own scale, a text, a double) ends in fromUnits, and every rounding goes through divideHalfEven,
 * which switches to 64-bit arithmetic when both operands fit. parse accepts only texts that
 * isPlainDecimal approves, gathers the whole and fraction digits apart, and rounds any fraction
 * beyond four digits. fromDouble prints eight decimals and hands the text to parse, and
 * fromVariant dispatches on the variant's type to the integer, double or text reader. Output runs
 * the other way: toString rounds to the wanted decimals, splits whole from fraction, and
 * digitsBefore writes the whole part backwards into a fixed buffer.
 */
#include "platform/decimal/decimal.h"
#include "platform/decimal/typednumber.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace exact {

namespace {

// Magnitudes are held unsigned, because negating the most negative Int128 overflows as a signed
// value but is defined modulo 2^128 as an unsigned one.
__extension__ typedef unsigned __int128 UInt128;

// Callers pass n up to 30 (the parse limit), and 10^30 stays far below the Int128 maximum of about
// 1.7 × 10^38.
constexpr Int128 pow10(int n)
{
    Int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

constexpr bool fitsInt64(Int128 value)
{
    return value >= std::numeric_limits<qint64>::min() && value <= std::numeric_limits<qint64>::max();
}

// The same rounding on 64-bit operands, the denominator above zero.
qint64 divideHalfEven64(qint64 numerator, qint64 denominator)
{
    // Division truncates toward zero, so the remainder takes the numerator's sign. For -7/2, q is
    // -3 and r is -1; twice |r| equals 2 and q is odd, so q moves away from zero to -4, the even
    // neighbour.
    qint64 q = numerator / denominator;
    const qint64 r = numerator % denominator;
    if (r == 0)
        return q;
    const quint64 twice = (r < 0 ? quint64(0) - quint64(r) : quint64(r)) * 2;  // below 2^64
    if (twice > quint64(denominator) || (twice == quint64(denominator) && (q % 2) != 0))
        q += r < 0 ? -1 : 1;
    return q;
}

} // namespace

Int128 divideHalfEven(Int128 numerator, Int128 denominator)
{
    // With the denominator made positive, the halfway test can compare the remainder's magnitude
    // with it directly, and the result's sign comes only from the numerator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Amounts nearly always fit 64 bits, where a division costs a fraction
    // of a 128-bit one; grids write out hundreds of thousands of them.
    if (fitsInt64(numerator) && fitsInt64(denominator))
        return divideHalfEven64(qint64(numerator), qint64(denominator));
    // For 25/10, q is 2 and r is 5; twice r equals the denominator and q is even, so the result
    // stays 2. For 35/10, q is 3, which is odd, so it becomes 4.
    Int128 q = numerator / denominator;
    Int128 r = numerator % denominator;
    if (r == 0)
        return q;
    const bool negative = r < 0;
    const Int128 twice = (negative ? -r : r) * 2;
    if (twice > denominator || (twice == denominator && (q % 2) != 0))
        q += negative ? -1 : 1;
    return q;
}

namespace {

// Writes the digits of `value` backwards ending before `end`, with a comma
// between groups of three when asked, and answers where they start. Grids
// show hundreds of thousands of amounts: the digits come from 64-bit
// arithmetic as soon as the value fits, never from a 128-bit division each.
char16_t *digitsBefore(char16_t *end, UInt128 value, bool groupThousands)
{
    // Written digits are counted so that a comma goes before the fourth, seventh and later digits
    // from the right: 1234567 is written 7, 6, 5, then a comma, then 4, and reads "1,234,567".
    int written = 0;
    auto put = [&](int digit) {
        if (groupThousands && written > 0 && written % 3 == 0)
            *--end = u',';
        *--end = char16_t(u'0' + digit);
        ++written;
    };
    // Only values above 2^64 - 1 pay for 128-bit division, one digit at a time, until the rest
    // fits in a quint64.
    while (value > std::numeric_limits<quint64>::max()) {
        put(int(value % 10));
        value /= 10;
    }
    quint64 rest = quint64(value);
    // The do-while writes at least one digit, so zero prints as "0".
    do {
        put(int(rest % 10));
        rest /= 10;
    } while (rest > 0);
    return end;
}

} // namespace

// With up to four decimals the value is multiplied up: fromScaled(125, 2) gives 12500 units, which
// is 1.25. With more it is divided down: fromScaled(123455, 5) gives 123455/10, which is 12345
// remainder 5, a tie with an odd quotient, so 12346 units.
Decimal Decimal::fromScaled(qint64 value, int decimals)
{
    if (decimals <= Scale)
        return fromUnits(Int128(value) * pow10(Scale - decimals));  // 64 bits times 10^4 fit
    return fromUnits(divideHalfEven(value, pow10(decimals - Scale)));
}

// The view is trimmed and one leading sign is dropped, then each character must be a digit or the
// first point. "5." and ".5" pass; "." fails because no digit is seen, and "1.2.3" fails at the
// second point.
bool isPlainDecimal(QStringView text)
{
    text = text.trimmed();
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+'))
        text = text.mid(1);
    bool seenPoint = false;
    bool seenDigit = false;
    for (QChar c : text) {
        if (c == u'.' && !seenPoint)
            seenPoint = true;
        else if (c >= u'0' && c <= u'9')
            seenDigit = true;
        else
            return false;
    }
    return seenDigit;
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    if (!isPlainDecimal(text))
        return std::nullopt;
    // The trim and sign step is repeated because isPlainDecimal worked on its own copy of the
    // view; text is not empty here, since a digit was seen.
    text = text.trimmed();
    const bool negative = text.front() == u'-';
    if (text.front() == u'-' || text.front() == u'+')
        text = text.mid(1);
    Int128 whole = 0;
    Int128 fraction = 0;
    int fractionDigits = 0;
    bool seenPoint = false;
    for (QChar c : text) {
        if (c == u'.') {
            seenPoint = true;
            continue;
        }
        const int digit = c.unicode() - u'0';
        if (!seenPoint) {
            whole = whole * 10 + digit;
            // A whole part above 10^30 is refused, which keeps whole × 10000 well inside Int128.
            if (whole > pow10(30))
                return std::nullopt;
        } else if (fractionDigits < 30) {
            // Digits after the thirtieth decimal are skipped, so only the first 30 decide the
            // rounding to four.
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        }
    }
    // For "-2.34565", whole is 2 and fraction is 34565 over 5 digits. 34565/10 gives 3456
    // remainder 5, a tie with an even quotient, so 3456 stays; the units are 23456, negated to
    // -2.3456.
    Int128 units = whole * UnitsPerOne;
    if (fractionDigits <= Scale)
        units += fraction * pow10(Scale - fractionDigits);
    else
        units += divideHalfEven(fraction, pow10(fractionDigits - Scale));
    return fromUnits(negative ? -units : units);
}

ShortestDecimal ShortestDecimal::of(double value)
{
    char text[64];
    const auto written = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific);
    ShortestDecimal d;
    bool negative = false;
    bool inFraction = false;
    int fractionDigits = 0;
    const char *p = text;
    for (; p != written.ptr && *p != 'e'; ++p) {
        if (*p == '-') {
            negative = true;
        } else if (*p == '.') {
            inFraction = true;
        } else {
            d.digits = d.digits * 10 + (*p - '0');
            fractionDigits += inFraction ? 1 : 0;
        }
    }
    // The exponent after 'e' always has its sign: "e+05", "e-01".
    int exponent = 0;
    // p sits on 'e' and p[1] is the sign. from_chars does not accept a leading '+', so the digits
    // are read from p + 2 and the sign is applied by hand.
    if (p + 2 <= written.ptr) {
        std::from_chars(p + 2, written.ptr, exponent);
        if (p[1] == '-')
            exponent = -exponent;
    }
    d.exponent = exponent - fractionDigits;
    if (negative)
        d.digits = -d.digits;
    return d;
}

// A double whose whole part exceeds 10^30 prints more digits than parse accepts, so it also gives
// none.
std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Eight decimals keep what the double meant (0.1 is 0.10000000), the
    // parse then rounds half to even to four.
    return parse(QString::number(value, 'f', 8));
}

// scale reaches fromScaled as the number of decimals, so an int 125 with scale 2 reads as 1.25.
std::optional<Decimal> Decimal::fromIntegerVariant(const QVariant &value, int scale)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return fromScaled(value.toLongLong(), scale);
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return fromScaled(qint64(value.toULongLong()), scale);
    default:
        return std::nullopt;
    }
}

std::optional<Decimal> Decimal::fromVariant(const QVariant &value, int scale)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Integer types are tried first so they keep their scale. Bool is refused before the text
    // fallback, so "true" never reaches parse.
    if (const auto integer = fromIntegerVariant(value, scale))
        return integer;
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::QString:
        return parse(value.toString());
    case QMetaType::QByteArray:
        return parse(QString::fromLatin1(value.toByteArray()));
    case QMetaType::Bool:
        return std::nullopt;
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    if (value.canConvert<QString>())
        return parse(value.toString());
    return std::nullopt;
}

double Decimal::toDouble() const
{
    return double(m_units) / double(UnitsPerOne);
}

Decimal Decimal::rounded(int decimals) const
{
    decimals = qBound(0, decimals, Scale);
    const Int128 step = pow10(Scale - decimals);
    return fromUnits(checkedMul(divideHalfEven(m_units, step), step));
}

QString Decimal::toString(int decimals, bool groupThousands) const
{
    decimals = qBound(0, decimals, Scale);
    // For -1234.5 with 2 decimals and grouping, the scaled value is -123450. The fraction is 50
    // and the whole part 1234, written as "50", ".", "1,234" and then "-", giving "-1,234.50".
    const Int128 scaled = decimals == Scale ? m_units : divideHalfEven(m_units, pow10(Scale - decimals));
    const bool negative = scaled < 0;
    UInt128 magnitude = negative ? -static_cast<UInt128>(scaled) : static_cast<UInt128>(scaled);
    const quint64 step = quint64(pow10(decimals));
    // 39 digits, 12 commas, a point, four decimals and a sign at most.
    char16_t text[64];
    char16_t *const end = std::end(text);
    char16_t *start = end;
    quint64 fraction = 0;
    UInt128 whole = 0;
    // The common case takes 64-bit division here, as in digitsBefore.
    if (magnitude <= std::numeric_limits<quint64>::max()) {
        fraction = quint64(magnitude) % step;
        whole = quint64(magnitude) / step;
    } else {
        fraction = quint64(magnitude % step);
        whole = magnitude / step;
    }
    if (decimals > 0) {
        // The fraction is written from its last digit and keeps leading zeros: 0.05 at 2 decimals
        // has fraction 5, written as "05".
        for (int i = 0; i < decimals; ++i, fraction /= 10)
            *--start = char16_t(u'0' + int(fraction % 10));
        *--start = u'.';
    }
    start = digitsBefore(start, whole, groupThousands);
    if (negative)
        *--start = u'-';
    return QString(reinterpret_cast<const QChar *>(start), end - start);
}

// The zero loop stops at the point, so zeros in the whole part stay: "10.0000" becomes "10." and
// then "10", "12.5000" becomes "12.5", and "0.0000" becomes "0".
QString Decimal::toPlainString() const
{
    QString text = toString(Scale);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Each operand carries 10^4, so the product carries 10^8 and is divided back by 10^4 with
// rounding. 1.5 × 0.0003 gives 45000; 45000/10000 is 4 remainder 5000, a tie with an even
// quotient, so 4 units, which is 0.0004.
Decimal Decimal::operator*(Decimal o) const
{
    return fromUnits(divideHalfEven(checkedMul(m_units, o.m_units), UnitsPerOne));
}

} // namespace exact

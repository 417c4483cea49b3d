#include "platform/decimal/decimal.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace exact {

namespace {

constexpr Int128 pow10(int n)
{
    Int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace

Int128 divideHalfEven(Int128 numerator, Int128 denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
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

QString digitsOf(Int128 value) // value >= 0
{
    if (value == 0)
        return QStringLiteral("0");
    QString s;
    while (value > 0) {
        s.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    }
    return s;
}

QString grouped(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}

} // namespace

Decimal Decimal::fromScaled(qint64 value, int decimals)
{
    if (decimals <= Scale)
        return fromUnits(Int128(value) * pow10(Scale - decimals));  // 64 bits times 10^4 fit
    return fromUnits(divideHalfEven(value, pow10(decimals - Scale)));
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == u'-' || text.front() == u'+') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    Int128 whole = 0;
    Int128 fraction = 0;
    int fractionDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (QChar c : text) {
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
        } else if (c >= u'0' && c <= u'9') {
            seenDigit = true;
            const int digit = c.unicode() - u'0';
            if (!seenPoint) {
                whole = whole * 10 + digit;
                if (whole > pow10(30))
                    return std::nullopt;
            } else if (fractionDigits < 30) {
                fraction = fraction * 10 + digit;
                ++fractionDigits;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;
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

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Eight decimals keep what the double meant (0.1 is 0.10000000), the
    // parse then rounds half to even to four.
    return parse(QString::number(value, 'f', 8));
}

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
    const Int128 scaled = divideHalfEven(m_units, pow10(Scale - decimals));
    const bool negative = scaled < 0;
    const Int128 magnitude = negative ? -scaled : scaled;
    const Int128 step = pow10(decimals);
    QString whole = digitsOf(magnitude / step);
    if (groupThousands)
        whole = grouped(whole);
    QString text = negative ? u'-' + whole : whole;
    if (decimals > 0)
        text += u'.' + digitsOf(magnitude % step).rightJustified(decimals, u'0');
    return text;
}

QString Decimal::toPlainString() const
{
    QString text = toString(Scale);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

Decimal Decimal::operator*(Decimal o) const
{
    return fromUnits(divideHalfEven(checkedMul(m_units, o.m_units), UnitsPerOne));
}

} // namespace exact

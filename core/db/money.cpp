#include "money.h"

#include <limits>

qint64 divideHalfEven(__int128 numerator, __int128 denominator)
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    __int128 quotient = numerator / denominator;
    __int128 remainder = numerator % denominator;
    if (remainder < 0)
        remainder = -remainder;
    const __int128 twice = remainder * 2;
    if (twice > denominator || (twice == denominator && (quotient % 2) != 0))
        quotient += (numerator < 0) ? -1 : 1;
    return qint64(quotient);
}

std::optional<Money> Money::parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int pos = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++pos;
    }
    __int128 digits = 0;
    int decimals = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; pos < t.size(); ++pos) {
        const QChar c = t[pos];
        if (c == u'.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        seenDigit = true;
        if (digits > (__int128(1) << 100))
            return std::nullopt;  // absurdly long
        digits = digits * 10 + (c.unicode() - '0');
        if (seenPoint)
            ++decimals;
    }
    if (!seenDigit)
        return std::nullopt;
    __int128 units;
    if (decimals <= Scale) {
        units = digits;
        for (int i = decimals; i < Scale; ++i)
            units *= 10;
    } else {
        __int128 divisor = 1;
        for (int i = Scale; i < decimals; ++i)
            divisor *= 10;
        units = divideHalfEven(digits, divisor);
    }
    if (units > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return fromUnits(negative ? -qint64(units) : qint64(units));
}

Money Money::fromText(const QString &text)
{
    return parse(text).value_or(Money());
}

Money Money::fromDouble(double value)
{
    // Go through the shortest decimal text of the double, so 1.015 stays 1.015
    // instead of becoming 1.01499999...
    return fromText(QString::number(value, 'g', 17).contains(u'e')
                        ? QString::number(value, 'f', 8)
                        : QString::number(value, 'g', 15));
}

Money Money::rounded(int decimals) const
{
    decimals = qBound(0, decimals, Scale);
    qint64 step = 1;
    for (int i = decimals; i < Scale; ++i)
        step *= 10;
    return fromUnits(divideHalfEven(m_units, step) * step);
}

Money Money::times(double factor) const
{
    // The factor taken as the decimal it was typed as, to four places: plenty
    // for quantities, discount rates and points rates.
    const Money f = fromDouble(factor);
    return fromUnits(divideHalfEven(__int128(m_units) * f.m_units, UnitsPerOne));
}

Money Money::scaled(qint64 numerator, qint64 denominator) const
{
    return fromUnits(divideHalfEven(__int128(m_units) * numerator, denominator));
}

QString Money::toString(int decimals) const
{
    decimals = qBound(0, decimals, Scale);
    const Money r = rounded(decimals);
    const qint64 absUnits = r.m_units < 0 ? -r.m_units : r.m_units;
    QString out = QString::number(absUnits / UnitsPerOne);
    if (decimals > 0) {
        QString frac = QStringLiteral("%1").arg(absUnits % UnitsPerOne, Scale, 10, QLatin1Char('0'));
        out += u'.' + frac.left(decimals);
    }
    return r.m_units < 0 ? u'-' + out : out;
}

QString Money::toPlainString() const
{
    QString s = toString(Scale);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

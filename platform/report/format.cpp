/*
 * Format is a tagged value. Each factory sets the kind and only the members that kind reads, and
 * apply() switches on the kind. Fixed, DateTime and Custom fall back to plainText() when the value
 * cannot be read as a number or a date, or when no function is set. readDateTime() accepts
 * date-time and date values directly and also tries texts in three forms.
 */
#include "platform/report/format.h"

#include "platform/decimal/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace report {

namespace {

QDateTime readDateTime(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // The attempts are made in order: ISO date-time, then date and time separated by a space with
    // a one- or two-digit hour, then a bare ISO date at the start of the day.
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd H:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

} // namespace

Format Format::fixed(int decimals, bool groupThousands)
{
    Format f;
    f.m_kind = Kind::Fixed;
    // Decimals are held between 0 and Decimal::Scale.
    f.m_decimals = qBound(0, decimals, Decimal::Scale);
    f.m_group = groupThousands;
    return f;
}

Format Format::mask(const QString &mask)
{
    const QString m = mask.trimmed();
    static const QString allowed = QStringLiteral("#0,.");
    // A mask without a 0, such as "#,###", prints plain.
    if (m.isEmpty() || !m.contains(u'0'))
        return plain();
    for (QChar c : m) {
        if (!allowed.contains(c))
            return plain();
    }
    const qsizetype point = m.indexOf(u'.');
    // For "#,##0.00" the point is at index 5 of 8 characters, giving 2 decimals. The part before
    // the point, "#,##0", holds a comma, so thousands are grouped. "0." gives 0 decimals.
    const int decimals = point < 0 ? 0 : int(m.size() - point - 1);
    const bool group = m.left(point < 0 ? m.size() : point).contains(u',');
    return fixed(decimals, group);
}

Format Format::dateTime(const QString &pattern)
{
    Format f;
    f.m_kind = Kind::DateTime;
    f.m_pattern = pattern;
    return f;
}

Format Format::custom(Function function)
{
    Format f;
    f.m_kind = Kind::Custom;
    f.m_function = std::move(function);
    return f;
}

QString Format::apply(const QVariant &value, int scale) const
{
    switch (m_kind) {
    case Kind::Plain:
        return plainText(value, scale);
    case Kind::Fixed: {
        // A null value prints as nothing rather than as zero.
        if (!value.isValid() || value.isNull())
            return QString();
        const auto number = Decimal::fromVariant(value, scale);
        return number ? number->toString(m_decimals, m_group) : plainText(value, scale);
    }
    case Kind::DateTime: {
        if (!value.isValid() || value.isNull())
            return QString();
        const QDateTime dt = readDateTime(value);
        return dt.isValid() ? dt.toString(m_pattern) : plainText(value, scale);
    }
    case Kind::Custom:
        return m_function ? m_function(value) : plainText(value, scale);
    }
    return QString();
}

QString plainText(const QVariant &value, int scale)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // Only integer values that Decimal::fromIntegerVariant reads use the scale. Any other value
    // falls through to the type switch.
    if (scale > 0) {
        if (const auto number = Decimal::fromIntegerVariant(value, scale))
            return number->toPlainString();
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide the binary rounding, so 0.1 + 0.2 prints as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        break;
    }
    // Decimal is a custom type that the switch on built-in ids cannot name, so it is checked here.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toPlainString();
    return value.toString();
}

} // namespace report

#include "checkout/postinghelpers.h"

namespace checkout {

bool readAmount(const QString &text, Money *amount, bool emptyIsZero)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *amount = Money();
        return emptyIsZero;
    }
    const std::optional<Money> value = Money::parse(t);
    if (!value)
        return false;
    *amount = *value;
    return true;
}

QString valuesByLine(qsizetype lines, const QStringList &amountPrefixes)
{
    QStringList rows;
    rows.reserve(lines);
    for (qsizetype i = 0; i < lines; ++i) {
        const QString n = QString::number(i);
        QString row = QStringLiteral("(cast(:i%1 as bigint)").arg(n);
        for (const QString &p : amountPrefixes)
            row += QStringLiteral(", cast(:%1%2 as bigint)").arg(p, n);
        rows << row + u')';
    }
    return QStringLiteral("(values ") + rows.join(u',') + QStringLiteral(") as v");
}

} // namespace checkout

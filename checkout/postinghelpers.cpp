/*
 * Reads amounts typed into fields, and builds the values list that lets one statement join each
 * line's iid with amounts computed here; every value in it is cast to bigint.
 */
#include "checkout/postinghelpers.h"

using namespace Qt::StringLiterals;

namespace checkout {

bool readAmount(const QString &text, Money *amount, bool emptyIsZero)
{
    const QString t = text.trimmed();
    // Empty text still sets the amount to zero; whether that counts as success depends only on
    // emptyIsZero.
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
        // With the prefixes {z}, row 1 reads (cast(:i1 as bigint), cast(:z1 as bigint)).
        QString row = u"(cast(:i"_s + n + u" as bigint)"_s;
        for (const QString &p : amountPrefixes)
            row += u", cast(:"_s + p + n + u" as bigint)"_s;
        rows << row + u')';
    }
    return QStringLiteral("(values ") + rows.join(u',') + QStringLiteral(") as v");
}

} // namespace checkout

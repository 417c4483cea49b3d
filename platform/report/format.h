#pragma once
// How a value prints: its own text, a fixed number of decimals (the "0.00"
// mask), a date pattern, or a function of the caller's.

#include "platform/decimal/decimal.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace report {

using exact::Decimal;
using exact::Int128;

class Format
{
public:
    using Function = std::function<QString(const QVariant &)>;

    // The value's own text: numbers in their shortest form, dates as
    // "yyyy-MM-dd", date-times as "yyyy-MM-dd HH:mm:ss", null as nothing.
    Format() = default;
    static Format plain() { return Format(); }
    // A number with exactly `decimals` decimals, rounded half to even;
    // values that are not numbers print as their own text.
    static Format fixed(int decimals, bool groupThousands = false);
    // A display mask: "0", "0.00", "#,##0.00" and the like (decimals after the
    // point, grouping when a comma comes before it). Other masks print plain.
    static Format mask(const QString &mask);
    // A date or date-time with a QDateTime pattern; texts in ISO form are read first.
    static Format dateTime(const QString &pattern);
    static Format custom(Function function);

    // `scale` > 0 says that integer values count 10^-scale (see Report::setFieldScale).
    QString apply(const QVariant &value, int scale = 0) const;

private:
    enum class Kind { Plain, Fixed, DateTime, Custom };
    Kind m_kind = Kind::Plain;
    int m_decimals = 0;
    bool m_group = false;
    QString m_pattern;
    Function m_function;
};

// The value's own text, as Format::plain() prints it.
QString plainText(const QVariant &value, int scale = 0);

} // namespace report

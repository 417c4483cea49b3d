#pragma once
// An exact decimal number with four decimals. Values arrive as integers that
// count a fixed fraction (ten-thousandths, say), as decimal texts, or as
// quantities in double; all of them become a count of ten-thousandths here,
// so that adding up never goes through binary floating point: 0.1 + 0.2
// gives 0.3. Every rounding is half to even. Arithmetic whose result leaves
// the 128-bit range throws std::overflow_error instead of wrapping.

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <compare>
#include <optional>
#include <stdexcept>

namespace exact {

__extension__ typedef __int128 Int128;

// Integer division rounding half to even.
Int128 divideHalfEven(Int128 numerator, Int128 denominator);

// Sums, differences and products of integers that throw std::overflow_error
// when the exact result does not fit the type, instead of wrapping around.
template<typename T>
constexpr T checkedAdd(T a, T b)
{
    T r;
    if (__builtin_add_overflow(a, b, &r))
        throw std::overflow_error("decimal addition overflows");
    return r;
}
template<typename T>
constexpr T checkedSub(T a, T b)
{
    T r;
    if (__builtin_sub_overflow(a, b, &r))
        throw std::overflow_error("decimal subtraction overflows");
    return r;
}
template<typename T>
constexpr T checkedMul(T a, T b)
{
    T r;
    if (__builtin_mul_overflow(a, b, &r))
        throw std::overflow_error("decimal multiplication overflows");
    return r;
}

// A finite double as the shortest decimal that reads back as the same double:
// digits x 10^exponent. 0.33333 gives 33333 x 10^-5, not the binary value
// just below it; 1e15 gives 1 x 10^15. For exact products with quantities
// and rates that arrive as doubles.
struct ShortestDecimal {
    Int128 digits = 0;
    int exponent = 0;
    // value must be finite.
    static ShortestDecimal of(double value);
};

class Decimal
{
public:
    static constexpr int Scale = 4;
    static constexpr qint64 UnitsPerOne = 10000;

    constexpr Decimal() = default;
    static constexpr Decimal fromUnits(Int128 units) { Decimal d; d.m_units = units; return d; }
    // value * 10^-decimals; more than four decimals round half to even.
    static Decimal fromScaled(qint64 value, int decimals);
    // "12", "-3.5", "+0.125", ".5"; blanks around are allowed, thousands
    // separators and exponents are not. More than four decimals round half to even.
    static std::optional<Decimal> parse(QStringView text);
    // The double's value rounded half to even to four decimals; none for NaN and infinities.
    static std::optional<Decimal> fromDouble(double value);
    // A value as a data source gives it: integers (counting 10^-scale when
    // scale > 0), doubles, decimal texts, a Decimal, or any type that converts
    // to a text. None for null, empty and unreadable values.
    static std::optional<Decimal> fromVariant(const QVariant &value, int scale = 0);
    // A value of an integer type, signed or unsigned (counting 10^-scale when
    // scale > 0), as fromVariant reads it; none for values of any other type.
    static std::optional<Decimal> fromIntegerVariant(const QVariant &value, int scale = 0);

    constexpr Int128 units() const { return m_units; }
    double toDouble() const;
    bool isZero() const { return m_units == 0; }

    // Exactly `decimals` decimals (0..4), rounded half to even; optionally with
    // a comma between groups of three digits.
    QString toString(int decimals = 2, bool groupThousands = false) const;
    // The shortest text that keeps the value: "12", "12.5", "0.0125".
    QString toPlainString() const;

    // Rounded half to even to the given number of decimals (0..4).
    Decimal rounded(int decimals) const;

    constexpr Decimal operator-() const { return fromUnits(checkedSub(Int128(0), m_units)); }
    constexpr Decimal operator+(Decimal o) const { return fromUnits(checkedAdd(m_units, o.m_units)); }
    constexpr Decimal operator-(Decimal o) const { return fromUnits(checkedSub(m_units, o.m_units)); }
    // The product rounded half to even to four decimals.
    Decimal operator*(Decimal o) const;
    Decimal &operator+=(Decimal o) { return *this = *this + o; }
    Decimal &operator-=(Decimal o) { return *this = *this - o; }
    constexpr bool operator==(const Decimal &) const = default;
    constexpr auto operator<=>(const Decimal &) const = default;

private:
    Int128 m_units = 0;
};

} // namespace exact

Q_DECLARE_METATYPE(exact::Decimal)

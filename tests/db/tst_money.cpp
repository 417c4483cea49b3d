/*
 * Tests Money, an amount kept as a signed 64-bit count of units of 0.0001, and exact::Decimal,
 * which holds amounts beyond that range. The tests cover parsing and printing, rounding half to
 * even, multiplying by a double factor, and throwing std::overflow_error instead of wrapping. Each
 * _data slot fills a table whose rows its partner slot checks one at a time through QFETCH.
 */
#include "core/db/money.h"

#include <QtTest>
#include <functional>
#include <limits>
#include <stdexcept>

class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void rounding_data();
    void rounding();
    void times_data();
    void times();
    void refusesBadText();
    void overflowThrows_data();
    void overflowThrows();
    void decimalOverflowThrows();
    void decimalText_data();
    void decimalText();
};

// units is the amount times 10000, and shown is toString(2), rounded half to even: 10.125 gives
// 10.12, 1.015 gives 1.02.
void TestMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << "0" << qint64(0) << "0.00";
    QTest::newRow("smallest") << "0.0001" << qint64(1) << "0.00";
    QTest::newRow("three decimals") << "1.015" << qint64(10150) << "1.02";
    QTest::newRow("half to even") << "10.125" << qint64(101250) << "10.12";
    QTest::newRow("negative") << "-3.5" << qint64(-35000) << "-3.50";
    QTest::newRow("blanks and plus") << " +12 " << qint64(120000) << "12.00";
    QTest::newRow("large") << "92233720368.5477" << qint64(922337203685477) << "92233720368.55";
    // A fifth decimal is rounded to four places, half to even. 0.00005 is half a unit and goes to
    // 0, while 0.00015 is one and a half and goes to 2.
    QTest::newRow("fifth decimal rounds to even") << "0.00005" << qint64(0) << "0.00";
    QTest::newRow("fifth decimal rounds up") << "0.00015" << qint64(2) << "0.00";
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(qint64, units);
    QFETCH(QString, shown);
    const auto m = Money::parse(text);
    QVERIFY(m.has_value());
    QCOMPARE(m->units(), units);
    QCOMPARE(m->toString(2), shown);
    // The plain text reads back to the same amount.
    QCOMPARE(Money::fromText(m->toPlainString()).units(), units);
}

void TestMoney::rounding_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("2.5 to even 2") << "2.5" << 0 << "2";
    QTest::newRow("3.5 to even 4") << "3.5" << 0 << "4";
    QTest::newRow("-2.5 to -2") << "-2.5" << 0 << "-2";
    // 1.005 is exactly half between 1.00 and 1.01 and goes to the even 1.00. toPlainString drops
    // the trailing zeros, giving 1.
    QTest::newRow("1.005 to 1.00") << "1.005" << 2 << "1";
    QTest::newRow("1.015 to 1.02") << "1.015" << 2 << "1.02";
    QTest::newRow("1.0151 up") << "1.0151" << 2 << "1.02";
    QTest::newRow("one decimal") << "7.25" << 1 << "7.2";
    QTest::newRow("-3.5 to even -4") << "-3.5" << 0 << "-4";
    QTest::newRow("-2.6 away") << "-2.6" << 0 << "-3";
    QTest::newRow("-2.4 toward zero") << "-2.4" << 0 << "-2";
    // Units at and beyond the 64-bit edge (2^63 - 1 = 922337203685477.5807 at four decimals).
    QTest::newRow("64-bit top") << "922337203685477.5807" << 2 << "922337203685477.58";
    // .5750 lies exactly between .57 and .58, and rounding goes to the even .58, still inside the
    // range.
    QTest::newRow("64-bit top, half to even") << "922337203685477.5750" << 2 << "922337203685477.58";
    QTest::newRow("64-bit bottom") << "-922337203685477.5808" << 2 << "-922337203685477.58";
}

void TestMoney::rounding()
{
    QFETCH(QString, amount);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // Built with fromText, so each row also relies on fromText reading the text.
    QCOMPARE(Money::fromText(amount).rounded(decimals).toPlainString(), expected);
}

void TestMoney::times_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("expected");
    QTest::newRow("price times quantity") << "12.5" << 3.0 << "37.5";
    QTest::newRow("discount 8.5 of 10") << "100" << 0.85 << "85";
    QTest::newRow("fraction of a quantity") << "19.99" << 0.5 << "9.995";
    QTest::newRow("rounded to four places") << "0.0003" << 0.5 << "0.0002";
    QTest::newRow("negative quantity") << "8" << -2.0 << "-16";
    // Rounded once, after an exact product: not the factor first.
    QTest::newRow("a third to five places") << "3" << 0.33333 << "1";
    // 12.5 * 1.123456789 = 14.0432098625, rounded to 14.0432.
    QTest::newRow("nine decimals of quantity") << "12.5" << 1.123456789 << "14.0432";
    // The product 0.00005 is half a unit and goes to the even 0.
    QTest::newRow("half to even after the product") << "0.0001" << 0.5 << "0";
    QTest::newRow("tiny factor") << "1" << 1e-300 << "0";
    // 0.01 * 10^15 = 10^13, which is 10^17 units and still fits in 64 bits.
    QTest::newRow("large whole factor") << "0.01" << 1e15 << "10000000000000";
}

void TestMoney::times()
{
    QFETCH(QString, amount);
    QFETCH(double, factor);
    QFETCH(QString, expected);
    QCOMPARE(Money::fromText(amount).times(factor).toPlainString(), expected);
}

void TestMoney::refusesBadText()
{
    for (const char *bad : {"", " ", "abc", "1.2.3", "1,5", "--1", "."})
        QVERIFY2(!Money::parse(QString::fromLatin1(bad)).has_value(), bad);
    QCOMPARE(Money::fromText(QStringLiteral("abc")).units(), 0);
    // fromDouble lands on the nearest unit, so binary error does not show: 0.1 + 0.2 is
    // 0.30000000000000004, giving 3000 units.
    QCOMPARE(Money::fromDouble(1.015).units(), 10150);
    QCOMPARE(Money::fromDouble(0.1 + 0.2).units(), 3000);
}

void TestMoney::overflowThrows_data()
{
    // Each computes an amount beyond the 64-bit count; none may wrap around.
    QTest::addColumn<std::function<Money()>>("compute");
    const Money max = Money::fromUnits(std::numeric_limits<qint64>::max());
    const Money min = Money::fromUnits(std::numeric_limits<qint64>::min());
    const Money big = Money::fromWhole(100'000'000'000'000);  // 10^14, a tenth of the range
    QTest::newRow("sum") << std::function<Money()>([=] { return max + Money::fromUnits(1); });
    QTest::newRow("difference") << std::function<Money()>([=] { return min - Money::fromUnits(1); });
    QTest::newRow("negation of the lowest") << std::function<Money()>([=] { return -min; });
    // big is 10^18 units; the loop passes the top, about 9.22 * 10^18, at its tenth addition, so
    // the lambda never returns normally.
    QTest::newRow("adding up") << std::function<Money()>([=] {
        Money total;
        for (int i = 0; i < 100; ++i)
            total += big;
        return total;
    });
    QTest::newRow("taking away") << std::function<Money()>([=] {
        Money total;
        for (int i = 0; i < 100; ++i)
            total -= big;
        return total;
    });
    QTest::newRow("100 x 10^14") << std::function<Money()>([=] { return big.times(100.0); });
    // Each whole is 10000 units, so max / 1000 wholes is ten times what fits.
    QTest::newRow("whole") << std::function<Money()>([] { return Money::fromWhole(std::numeric_limits<qint64>::max() / 1000); });
    QTest::newRow("scaled") << std::function<Money()>([=] { return big.scaled(100, 1); });
    // max ends in .5807, so rounding to a whole goes up to 922337203685478, one whole past the
    // top.
    QTest::newRow("rounded up past the top") << std::function<Money()>([=] { return max.rounded(0); });
    QTest::newRow("double beyond the range") << std::function<Money()>([] { return Money::fromDouble(1e30); });
    QTest::newRow("infinite factor") << std::function<Money()>([=] { return big.times(qInf()); });
}

void TestMoney::overflowThrows()
{
    QFETCH(std::function<Money()>, compute);
    // The std::function rows let one body run each computation inside QVERIFY_THROWS_EXCEPTION.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, compute());
}

void TestMoney::decimalOverflowThrows()
{
    using exact::Decimal;
    using exact::Int128;
    // All bits but the sign bit: 2^127 - 1, the largest Int128.
    const Int128 top = ~(Int128(1) << 127);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::fromUnits(top) + Decimal::fromUnits(1));
    // -top - 2 is -2^127 - 1, one below the lowest Int128.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::fromUnits(-top) - Decimal::fromUnits(2));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::fromUnits(top / 3) * Decimal::fromScaled(20000, 0));
    // Near the edge, what fits is still exact.
    QCOMPARE((Decimal::fromUnits(top - 1) + Decimal::fromUnits(1)).units(), top);
    QCOMPARE((Money::fromUnits(std::numeric_limits<qint64>::max() - 1) + Money::fromUnits(1)).units(),
             std::numeric_limits<qint64>::max());
    // 10^14 * 9 is 9 * 10^18 units, just under 2^63 - 1 (about 9.22 * 10^18), so it fits exactly.
    QCOMPARE(Money::fromWhole(100'000'000'000'000).times(9.0).toString(0), QStringLiteral("900000000000000"));
}

void TestMoney::decimalText_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("expected");
    const QString wide = QStringLiteral("123456789012345678.9876");  // beyond 64 bits of units
    QTest::newRow("zero, no decimals") << "0" << 0 << false << "0";
    QTest::newRow("smallest, four decimals") << "0.0001" << 4 << false << "0.0001";
    // Rounds to zero and prints with no minus sign.
    QTest::newRow("negative rounds to zero") << "-0.0049" << 2 << false << "0.00";
    QTest::newRow("negative grouped") << "-1234567.89" << 2 << true << "-1,234,567.89";
    QTest::newRow("three digits, no comma") << "999" << 1 << true << "999.0";
    // 2^64 - 1 units, past the signed 64-bit top, kept exact.
    QTest::newRow("64-bit edge") << "1844674407370955.1615" << 4 << false << "1844674407370955.1615";
    QTest::newRow("beyond 64 bits, grouped") << wide << 2 << true << "123,456,789,012,345,678.99";
    QTest::newRow("beyond 64 bits, negative") << u'-' + wide << 4 << false << u'-' + wide;
    // Rounded just beyond the 64-bit edge of units (2^63 - 1 = 922337203685477.5807).
    QTest::newRow("one beyond the top") << "922337203685477.5808" << 2 << false << "922337203685477.58";
    // .5850 lies exactly between .58 and .59; half to even gives .58.
    QTest::newRow("below the bottom, half to even") << "-922337203685477.5850" << 2 << false << "-922337203685477.58";
    QTest::newRow("far beyond, half to even") << "123456789012345678.125" << 2 << false << "123456789012345678.12";
}

void TestMoney::decimalText()
{
    QFETCH(QString, amount);
    QFETCH(int, decimals);
    QFETCH(bool, group);
    QFETCH(QString, expected);
    const auto d = exact::Decimal::parse(amount);
    QVERIFY(d.has_value());
    // toString takes the decimals to show and whether to group thousands with commas.
    QCOMPARE(d->toString(decimals, group), expected);
}

// No application object, since these checks use no widgets or event loop.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"

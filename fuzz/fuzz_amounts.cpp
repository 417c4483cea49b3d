// Amounts, rates and quantities as people type them: parsing never crashes, an
// amount that parses prints back to a text that parses to the same amount, and
// multiplying by any number gives an amount or the overflow refusal, nothing else.

#include "checkout/workrates.h"
#include "core/db/money.h"
#include "fuzz/fuzzinput.h"
#include "platform/decimal/decimal.h"

#include <cstring>
#include <stdexcept>

namespace {

void checkRoundTrip(const QString &text)
{
    const auto money = Money::parse(text);
    if (!money)
        return;
    const auto again = Money::parse(money->toPlainString());
    if (!again || *again != *money)
        fuzz::fail("amount printed and parsed again", text);
    if (Money::fromText(text) != *money)
        fuzz::fail("fromText agrees with parse", text);
}

void checkProducts(const QString &text, const uint8_t *data, size_t size)
{
    const Money amount = Money::fromText(text);
    double factor = 0;
    if (size >= sizeof factor)
        std::memcpy(&factor, data + size - sizeof factor, sizeof factor);
    try {
        (void)amount.times(factor);
    } catch (const std::overflow_error &) {
    }
    if (const auto rate = checkout::rateFromText(text)) {
        try {
            (void)amount.times(*rate);
        } catch (const std::overflow_error &) {
        }
    }
    try {
        (void)amount.scaled(qint64(size) - 8, qint64(factor > 0 && factor < 1e9 ? factor : 3));
    } catch (const std::overflow_error &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    checkRoundTrip(text);
    (void)exact::Decimal::parse(text);
    checkProducts(text, data, size);
    return 0;
}

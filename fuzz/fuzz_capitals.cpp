// The amount in Chinese capitals on receipts and vouchers, for any text: no
// crash, and every amount that parses gives a non-empty text.

#include "core/db/money.h"
#include "core/routines.h"
#include "fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    (void)core::AmountToCapitals(text);
    if (const auto amount = Money::parse(text)) {
        if (core::AmountToCapitals(amount->toPlainString()).isEmpty())
            fuzz::fail("capitals of a parsed amount", text);
    }
    return 0;
}

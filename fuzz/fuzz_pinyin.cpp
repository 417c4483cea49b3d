// Pinyin initials of any text: upper-case letters, digits and ASCII
// punctuation only, never more characters than the text has.

#include "fuzz/fuzzinput.h"
#include "platform/pinyin/pinyin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const QString codes = pinyin::initials(text);
    if (codes.size() > text.size())
        fuzz::fail("more initials than characters", text);
    for (QChar c : codes) {
        if (c.unicode() > 0x7E || c.unicode() <= 0x20 || c.isLower())
            fuzz::fail("an initial outside upper-case ASCII", text);
    }
    return 0;
}

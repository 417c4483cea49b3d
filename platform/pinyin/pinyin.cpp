#include "platform/pinyin/pinyin.h"

namespace pinyin {

namespace {

#include "pinyin_table.inc"

static_assert(sizeof(kLetters) - 1 == kLastCodePoint - kFirstCodePoint + 1,
              "the generated table holds one letter per code point of its range");

QChar hanziInitial(char16_t code)
{
    if (code < kFirstCodePoint || code > kLastCodePoint)
        return {};
    const char letter = kLetters[code - kFirstCodePoint];
    return letter == kNoLetter ? QChar() : QChar(QLatin1Char(letter));
}

} // namespace

QChar initialOf(QChar c)
{
    const char16_t code = c.unicode();

    // ASCII: letters upper-cased, digits and punctuation as they are; the blank
    // and the control characters give nothing.
    if (code >= u'a' && code <= u'z')
        return QChar(char16_t(code - u'a' + u'A'));
    if (code > u' ' && code < 0x7F)
        return c;

    // Full-width digits and letters stand for the plain ones. Full-width
    // punctuation and the ideographic space are signs without a reading.
    if (code >= 0xFF10 && code <= 0xFF19)
        return QChar(char16_t(code - 0xFF10 + u'0'));
    if (code >= 0xFF21 && code <= 0xFF3A)
        return QChar(char16_t(code - 0xFF21 + u'A'));
    if (code >= 0xFF41 && code <= 0xFF5A)
        return QChar(char16_t(code - 0xFF41 + u'A'));

    return hanziInitial(code);
}

QString initials(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const QChar initial = initialOf(c);
        if (!initial.isNull())
            result.append(initial);
    }
    return result;
}

} // namespace pinyin

#pragma once
// Pinyin initials of Chinese text, as used for mnemonic search codes: every
// GB2312 Hanzi gives the upper-case first letter of its first Mandarin reading,
// full-width letters and digits give their plain forms, plain letters (upper-
// cased), digits and ASCII punctuation pass through, and blanks and every other
// sign give nothing. The readings come from the Unihan data through a generated
// table (see generate_table.py).

#include <QChar>
#include <QString>

namespace pinyin {

// The initials of every character of the text, in upper case.
QString initials(const QString &text);

// The initial of one character, or a null QChar when it gives nothing.
QChar initialOf(QChar c);

} // namespace pinyin

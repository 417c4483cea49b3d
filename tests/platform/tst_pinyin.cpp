/*
 * Checks pinyin::initialOf, which maps one character to the upper-case initial of its reading or
 * to a null QChar, and pinyin::initials, which strings those initials together for a whole text.
 * Each data function feeds rows to the test of the same name through QFETCH, so the column names
 * and types in the _data function must match the QFETCH lines. The last test decodes the Hanzi
 * area of GB2312 with Qt's codec and checks the table both ways: every decoded Hanzi must give a
 * letter, and no other character of the basic CJK block may.
 */
#include "platform/pinyin/pinyin.h"

#include <QByteArray>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPinyin : public QObject
{
    Q_OBJECT

private slots:
    void initialOf_data();
    void initialOf();
    void initials_data();
    void initials();
    void everyGb2312HanziHasALetter();
};

// Each row pairs an input with the expected initial; a default QChar, which is null, stands for
// "no initial".
void TestPinyin::initialOf_data()
{
    QTest::addColumn<QChar>("character");
    QTest::addColumn<QChar>("expected");

    // ASCII
    QTest::newRow("lower letter") << QChar(u'q') << QChar(u'Q');
    QTest::newRow("lower z") << QChar(u'z') << QChar(u'Z');
    QTest::newRow("upper letter") << QChar(u'M') << QChar(u'M');
    QTest::newRow("digit") << QChar(u'0') << QChar(u'0');
    QTest::newRow("hyphen") << QChar(u'-') << QChar(u'-');
    QTest::newRow("exclamation, first printable") << QChar(u'!') << QChar(u'!');
    QTest::newRow("tilde, last printable") << QChar(u'~') << QChar(u'~');
    // Only '!' through '~' come back, unchanged or upper-cased; blank, tab and DEL sit just
    // outside that range and give nothing.
    QTest::newRow("blank") << QChar(u' ') << QChar();
    QTest::newRow("tab") << QChar(u'\t') << QChar();
    QTest::newRow("delete") << QChar(char16_t(0x7F)) << QChar();

    // Full-width forms: digits and letters only, at both ends of each range.
    QTest::newRow("full-width slash before digits") << QChar(char16_t(0xFF0F)) << QChar();
    // The expected values put each full-width form 0xFEE0 above its ASCII twin: U+FF10 minus
    // 0xFEE0 is U+0030 '0', and U+FF41 gives 'a', which is then expected upper-cased as 'A'.
    QTest::newRow("full-width 0") << QChar(char16_t(0xFF10)) << QChar(u'0');
    QTest::newRow("full-width 9") << QChar(char16_t(0xFF19)) << QChar(u'9');
    QTest::newRow("full-width colon after digits") << QChar(char16_t(0xFF1A)) << QChar();
    QTest::newRow("full-width at sign") << QChar(char16_t(0xFF20)) << QChar();
    QTest::newRow("full-width A") << QChar(char16_t(0xFF21)) << QChar(u'A');
    QTest::newRow("full-width Z") << QChar(char16_t(0xFF3A)) << QChar(u'Z');
    QTest::newRow("full-width bracket after Z") << QChar(char16_t(0xFF3B)) << QChar();
    QTest::newRow("full-width grave before a") << QChar(char16_t(0xFF40)) << QChar();
    QTest::newRow("full-width a") << QChar(char16_t(0xFF41)) << QChar(u'A');
    QTest::newRow("full-width z") << QChar(char16_t(0xFF5A)) << QChar(u'Z');
    QTest::newRow("full-width brace after z") << QChar(char16_t(0xFF5B)) << QChar();
    QTest::newRow("ideographic space") << QChar(char16_t(0x3000)) << QChar();

    // Chinese signs and non-Chinese letters have no reading.
    QTest::newRow("ideographic comma") << QChar(u'、') << QChar();
    QTest::newRow("ideographic full stop") << QChar(u'。') << QChar();
    QTest::newRow("reference mark") << QChar(u'※') << QChar();
    QTest::newRow("latin e acute") << QChar(u'é') << QChar();

    // Hanzi: the first and last GB2312 Hanzi in code point order, and their
    // neighbours outside the table.
    QTest::newRow("U+4DFF, before the table") << QChar(char16_t(0x4DFF)) << QChar();
    QTest::newRow("一 U+4E00 yi") << QChar(u'一') << QChar(u'Y');
    QTest::newRow("龠 U+9FA0 yue") << QChar(u'龠') << QChar(u'Y');
    QTest::newRow("U+9FA1, after the table") << QChar(char16_t(0x9FA1)) << QChar();
    // A Hanzi outside GB2312 (traditional form of 鸡) gives nothing.
    QTest::newRow("雞 not in GB2312") << QChar(u'雞') << QChar();
    QTest::newRow("鸡 ji") << QChar(u'鸡') << QChar(u'J');

    // Readings that begin with a vowel or a toned consonant lose the tone mark.
    QTest::newRow("阿 a") << QChar(u'阿') << QChar(u'A');
    QTest::newRow("鹅 e") << QChar(u'鹅') << QChar(u'E');
    QTest::newRow("藕 ou") << QChar(u'藕') << QChar(u'O');
    QTest::newRow("嗯 n") << QChar(u'嗯') << QChar(u'N');

    // Characters with several readings take the first one listed.
    QTest::newRow("长 zhang, not chang") << QChar(u'长') << QChar(u'Z');
    QTest::newRow("行 xing, not hang") << QChar(u'行') << QChar(u'X');
    QTest::newRow("重 zhong, not chong") << QChar(u'重') << QChar(u'Z');
    QTest::newRow("乐 le, not yue") << QChar(u'乐') << QChar(u'L');
    QTest::newRow("地 de, not di") << QChar(u'地') << QChar(u'D');
}

// QFETCH reads the current row's columns by name; on a mismatch, QCOMPARE prints both QChars.
void TestPinyin::initialOf()
{
    QFETCH(QChar, character);
    QFETCH(QChar, expected);

    QCOMPARE(pinyin::initialOf(character), expected);
}

void TestPinyin::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Each character gives its initial in order: 宫 G, 保 B, 鸡 J, 丁 D.
    QTest::newRow("dish") << u"宫保鸡丁"_s << u"GBJD"_s;
    QTest::newRow("full-width letters and digits") << u"ＡＢ１２可乐"_s << u"AB12KL"_s;
    QTest::newRow("full-width lower letters") << u"ｃｏｋｅ"_s << u"COKE"_s;
    QTest::newRow("plain letters upper-cased") << u"Coke可乐"_s << u"COKEKL"_s;
    QTest::newRow("hyphen kept") << u"a-b"_s << u"A-B"_s;
    QTest::newRow("ASCII signs kept") << u"7up+(L)%"_s << u"7UP+(L)%"_s;
    // Characters without an initial are dropped rather than kept as blanks, so leading, inner and
    // trailing spaces all vanish.
    QTest::newRow("blanks dropped") << u"  红烧 肉  "_s << u"HSR"_s;
    QTest::newRow("ideographic blanks dropped") << u"　清蒸　鱼　"_s << u"QZY"_s;
    QTest::newRow("full-width brackets dropped") << u"红烧肉（大）"_s << u"HSRD"_s;
    QTest::newRow("Chinese punctuation dropped") << u"《酸辣》、汤。"_s << u"SLT"_s;
    QTest::newRow("non-GB2312 Hanzi dropped") << u"宫保雞丁"_s << u"GBD"_s;
    QTest::newRow("polyphonic: 长沙 zhang sha") << u"长沙米粉"_s << u"ZSMF"_s;
    QTest::newRow("polyphonic: 重庆 zhong qing") << u"重庆小面"_s << u"ZQXM"_s;
    // A null input, and inputs made only of dropped characters, give an empty result; QString
    // compares null and empty as equal, so either passes.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks only") << u"   "_s << QString();
    QTest::newRow("mixed blanks only") << u" 　\t "_s << QString();
    QTest::newRow("signs without a reading only") << u"※ ★　（）《》"_s << QString();
}

void TestPinyin::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(pinyin::initials(text), expected);
}

// Every double-byte code of the Hanzi rows of GB2312 must give a letter, and
// no other Hanzi of the basic block may.
void TestPinyin::everyGb2312HanziHasALetter()
{
    // Stateless makes each two-byte decode independent of the previous call, so one odd code
    // cannot change how the next one is read.
    QStringDecoder decoder("GB2312", QStringDecoder::Flag::Stateless);
    // isValid is false when the codec is unavailable; the test is then skipped instead of failing.
    if (!decoder.isValid())
        QSKIP("this Qt has no GB2312 codec");

    // Collects the code points that decode from GB2312, so the second loop can treat every other
    // Hanzi as outside the table.
    QSet<char16_t> gb2312;
    // Rows 0xB0 to 0xF7 and cells 0xA1 to 0xFE span 72 × 94 = 6768 codes, of which 6763 are
    // expected to decode to a Hanzi.
    for (int row = 0xB0; row <= 0xF7; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            const char code[] = {char(row), char(cell)};
            const QByteArray bytes(code, sizeof code);
            const QString decoded = decoder.decode(bytes);
            // Codes that GB2312 leaves unassigned decode to nothing, to the
            // replacement character or, with some converters, to private use.
            if (decoded.size() != 1 || !decoded.at(0).isLetter())
                continue;
            const QChar initial = pinyin::initialOf(decoded.at(0));
            QVERIFY2(initial >= u'A' && initial <= u'Z',
                     qPrintable(QStringLiteral("%1 (U+%2) gives no letter")
                                    .arg(decoded)
                                    .arg(decoded.at(0).unicode(), 4, 16, QChar(u'0'))));
            gb2312.insert(decoded.at(0).unicode());
        }
    }
    // If the count differs, the codec skipped or added characters, and the letter checks above
    // covered a different set than intended.
    QCOMPARE(gb2312.size(), 6763);

    // The loop runs over the whole basic block U+4E00 to U+9FFF; char16_t goes on to 0xA000
    // without wrapping, so it ends.
    for (char16_t code = 0x4E00; code <= 0x9FFF; ++code) {
        if (gb2312.contains(code))
            continue;
        QVERIFY2(pinyin::initialOf(QChar(code)).isNull(),
                 qPrintable(QStringLiteral("U+%1 is not in GB2312 but gives a letter")
                                .arg(code, 4, 16, QChar(u'0'))));
    }
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object, which these pure
// functions do not need.
QTEST_APPLESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"

// The shared routines: rounding, capital numerals, the numeric key filter and
// the bill serials, including two workstations drawing serials at once.

#include "core/dbhouse.h"
#include "core/ui/numberedit.h"
#include "core/db/money.h"
#include "core/routines.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"
#include "tests/support/workstations.h"
#include "tests/support/modalhelper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;
using testsupport::TestContext;

class TestRoutines : public QObject
{
    Q_OBJECT
private slots:
    // The routines without a database run on a bare context; the serial tests
    // ask for a fresh database first.
    void init() { m_ctx = std::make_unique<TestContext>(false); }
    void cleanup() { m_ctx.reset(); }

    void roundDecimals_data();
    void roundDecimals();
    void roundDecimalsOutOfRange_data();
    void roundDecimalsOutOfRange();
    void amountToCapitals_data();
    void amountToCapitals();
    void numericKeys_data();
    void numericKeys();
    void inputMethodText_data();
    void inputMethodText();
    void editingShortcuts();
    void typedTextKeepsDroppedKeysInPlace_data();
    void typedTextKeepsDroppedKeysInPlace();
    void pastedText_data();
    void pastedText();
    void droppedKeyLeavesTheTextRefused();
    void readAsTyped_data();
    void readAsTyped();
    void nextBillSerial_data();
    void nextBillSerial();
    void nextBillSerialReadsOnly();
    void usedUpSequenceIsRefused();
    void drawStoresEachSerial();
    void shownSerialTakenByAnotherWorkstation();
    void collisionInsideTransaction();
    void eightWorkstationsDrawingAtOnce();

private:
    void useDatabase() { m_ctx.reset(); m_ctx = std::make_unique<TestContext>(); }
    void store(const QStringList &serials);
    QStringList storedSerials();
    std::unique_ptr<TestContext> m_ctx;
};

void TestRoutines::store(const QStringList &serials)
{
    db::Query q(dbhouse().adoacccon);
    for (const QString &s : serials) {
        q.setSql(u"insert into zdlshb(zdlsh) values(:zdlsh)"_s);
        q.setParam(u"zdlsh"_s, s);
        q.exec();
    }
}

QStringList TestRoutines::storedSerials()
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(u"select zdlsh from zdlshb order by zdlsh"_s);
    q.open();
    return q.texts(u"zdlsh"_s);
}

// ---------------------------------------------------------------------------

void TestRoutines::roundDecimals_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("2.5 to even 2") << 0 << 2.5 << 2.0;
    QTest::newRow("3.5 to even 4") << 0 << 3.5 << 4.0;
    QTest::newRow("0.25 to 0.2") << 1 << 0.25 << 0.2;
    QTest::newRow("0.75 to 0.8") << 1 << 0.75 << 0.8;
    QTest::newRow("1.234 to 1.23") << 2 << 1.234 << 1.23;
    QTest::newRow("below half") << 2 << 1.2349 << 1.23;
    QTest::newRow("above half") << 2 << 1.2351 << 1.24;
    // Decimal halves count as halves, though the double lies just below.
    QTest::newRow("1.005 to even 1.00") << 2 << 1.005 << 1.0;
    QTest::newRow("1.015 to even 1.02") << 2 << 1.015 << 1.02;
    QTest::newRow("2.675 to even 2.68") << 2 << 2.675 << 2.68;
    QTest::newRow("negative half to even") << 2 << -2.675 << -2.68;
    QTest::newRow("negative 2.5 to -2") << 0 << -2.5 << -2.0;
    QTest::newRow("0.5 to 0") << 0 << 0.5 << 0.0;
    QTest::newRow("digits below 0 count as 0") << -3 << 7.5 << 8.0;
    QTest::newRow("nine digits") << 9 << 0.1234567895 << 0.12345679;
    QTest::newRow("digits above 9 count as 9") << 12 << 0.1234567895 << 0.12345679;
    QTest::newRow("large amount") << 2 << 123456789012.345 << 123456789012.34;
    QTest::newRow("tiny value") << 2 << 1e-30 << 0.0;
    QTest::newRow("whole value stays") << 2 << 1e15 << 1e15;
}

void TestRoutines::roundDecimals()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(core::RoundDecimals(digits, value), expected);
}

void TestRoutines::roundDecimalsOutOfRange_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");

    QTest::newRow("scaled past 2^63") << 2 << 1e17;
    QTest::newRow("negative scaled past 2^63") << 0 << -1e19;
    QTest::newRow("not a number") << 2 << std::nan("");
    QTest::newRow("infinity") << 0 << HUGE_VAL;
}

void TestRoutines::roundDecimalsOutOfRange()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, core::RoundDecimals(digits, value));
}

// ---------------------------------------------------------------------------

void TestRoutines::amountToCapitals_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");

    QTest::newRow("100") << u"100"_s << u"壹佰元整"_s;
    QTest::newRow("105.3") << u"105.3"_s << u"壹佰零伍元叁角整"_s;
    QTest::newRow("1010.05") << u"1010.05"_s << u"壹仟零壹拾元零伍分"_s;
    QTest::newRow("100000") << u"100000"_s << u"壹拾万元整"_s;
    QTest::newRow("1000000") << u"1000000"_s << u"壹佰万元整"_s;
    QTest::newRow("100010000") << u"100010000"_s << u"壹亿零壹万元整"_s;
    QTest::newRow("0") << u"0"_s << u"元整"_s;
    QTest::newRow("empty") << QString() << u"整"_s;
    QTest::newRow("third decimal without unit") << u"1.234"_s << u"壹元贰角叁分肆"_s;
    QTest::newRow("zero before jiao needs no ling") << u"10.3"_s << u"壹拾元叁角整"_s;
    QTest::newRow("zero jiao before fen") << u"100.05"_s << u"壹佰元零伍分"_s;
    QTest::newRow("trailing zero decimal") << u"8.50"_s << u"捌元伍角整"_s;
    QTest::newRow("ten thousands with zeros") << u"20000"_s << u"贰万元整"_s;
    QTest::newRow("one yi") << u"100000000"_s << u"壹亿元整"_s;
    // Ten digits: the tens of yi keep their unit.
    QTest::newRow("1000000000") << u"1000000000"_s << u"壹拾亿元整"_s;
    QTest::newRow("1200000000") << u"1200000000"_s << u"壹拾贰亿元整"_s;
    QTest::newRow("1000010000") << u"1000010000"_s << u"壹拾亿零壹万元整"_s;
    QTest::newRow("1000100000") << u"1000100000"_s << u"壹拾亿零壹拾万元整"_s;
    QTest::newRow("1000000001") << u"1000000001"_s << u"壹拾亿零壹元整"_s;
    QTest::newRow("largest") << u"9999999999.99"_s << u"玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_s;
}

void TestRoutines::amountToCapitals()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    QCOMPARE(core::AmountToCapitals(amount), expected);
}

// ---------------------------------------------------------------------------

void TestRoutines::numericKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("enterPasses");
    QTest::addColumn<QString>("textAfter");   // the edit held "12", cursor at the end
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<bool>("returnPressed");

    QTest::newRow("digit") << int(Qt::Key_1) << false << u"121"_s << false << false;
    QTest::newRow("nine") << int(Qt::Key_9) << false << u"129"_s << false << false;
    QTest::newRow("point") << int(Qt::Key_Period) << false << u"12."_s << false << false;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << false << u"1"_s << false << false;
    QTest::newRow("escape") << int(Qt::Key_Escape) << false << u"12"_s << false << false;
    QTest::newRow("minus") << int(Qt::Key_Minus) << false << u"12"_s << true << false;
    QTest::newRow("plus") << int(Qt::Key_Plus) << false << u"12"_s << true << false;
    QTest::newRow("letter") << int(Qt::Key_A) << false << u"12"_s << true << false;
    QTest::newRow("blank") << int(Qt::Key_Space) << false << u"12"_s << true << false;
    QTest::newRow("comma") << int(Qt::Key_Comma) << false << u"12"_s << true << false;
    QTest::newRow("enter") << int(Qt::Key_Return) << false << u"12"_s << true << false;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << false << u"12"_s << true << false;
    QTest::newRow("enter let through") << int(Qt::Key_Return) << true << u"12"_s << false << true;
    QTest::newRow("arrow types nothing") << int(Qt::Key_Left) << false << u"12"_s << false << false;
    QTest::newRow("home types nothing") << int(Qt::Key_Home) << false << u"12"_s << false << false;
}

void TestRoutines::numericKeys()
{
    QFETCH(int, key);
    QFETCH(bool, enterPasses);
    QFETCH(QString, textAfter);
    QFETCH(bool, rejected);
    QFETCH(bool, returnPressed);

    NumberEdit edit(nullptr, enterPasses);
    edit.setText(u"12"_s);
    QSignalSpy rejections(&edit, &NumberEdit::keyRefused);
    QSignalSpy returns(&edit, &QLineEdit::returnPressed);

    QTest::keyClick(&edit, Qt::Key(key));
    QCOMPARE(edit.shownText(), textAfter);
    QCOMPARE(rejections.size(), rejected ? 1 : 0);
    QCOMPARE(returns.size(), returnPressed ? 1 : 0);
    // A dropped key that types something leaves the number refused; Enter does not.
    QCOMPARE(edit.keyDropped(), rejected && QChar(key).isPrint());
}

void TestRoutines::inputMethodText_data()
{
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<bool>("refused");

    QTest::newRow("digits") << u"3.5"_s << u"123.5"_s << false;
    QTest::newRow("Chinese") << u"三"_s << u"12"_s << true;
    QTest::newRow("full-width digits") << u"３４"_s << u"1234"_s << false;
    QTest::newRow("full-width point") << u"．5"_s << u"12.5"_s << false;
    QTest::newRow("ideographic point") << u"。"_s << u"12."_s << false;
    QTest::newRow("digits with a letter") << u"3a"_s << u"12"_s << true;
    QTest::newRow("ideographic comma") << u"，"_s << u"12"_s << true;
}

// An input method's commit: full-width digits and points are the digits and
// the point; any other character drops the commit, marks the field like a
// dropped key, and takes the preedit away with it.
void TestRoutines::inputMethodText()
{
    QFETCH(QString, commit);
    QFETCH(QString, textAfter);
    QFETCH(bool, refused);

    NumberEdit edit;
    edit.resize(200, 30);
    edit.setText(u"12"_s);
    const QRect caret = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QInputMethodEvent composing(u"san"_s, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 3, 1)});
    QCoreApplication::sendEvent(&edit, &composing);
    QVERIFY(edit.inputMethodQuery(Qt::ImCursorRectangle).toRect() != caret);
    QInputMethodEvent event;
    event.setCommitString(commit);
    QCoreApplication::sendEvent(&edit, &event);
    QCOMPARE(edit.shownText(), textAfter);
    QCOMPARE(edit.keyDropped(), refused);
    QCOMPARE(edit.money().has_value(), !refused);
    if (refused)
        QCOMPARE(edit.inputMethodQuery(Qt::ImCursorRectangle).toRect(), caret);  // no preedit left
}

// Select all, copy, paste, undo and cut work in a numeric edit as anywhere:
// "01" selected and "02" typed over it gives "02", not "0102".
void TestRoutines::editingShortcuts()
{
    NumberEdit edit;
    edit.setText(u"01"_s);
    QSignalSpy rejections(&edit, &NumberEdit::keyRefused);

    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, u"02"_s);
    QCOMPARE(edit.shownText(), u"02"_s);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"02"_s);
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.shownText(), u"0202"_s);
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit.shownText(), u"02"_s);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(edit.shownText(), QString());
    // The same as an X keyboard sends them, with the control characters.
    edit.setText(u"7"_s);
    testsupport::pressCtrl(&edit, Qt::Key_A);
    testsupport::pressCtrl(&edit, Qt::Key_C);
    testsupport::pressCtrl(&edit, Qt::Key_V);
    testsupport::pressCtrl(&edit, Qt::Key_V);
    QCOMPARE(edit.shownText(), u"77"_s);
    QCOMPARE(rejections.size(), 0);
}

void TestRoutines::typedTextKeepsDroppedKeysInPlace_data()
{
    // Keys typed in turn; "<" is Home, "#" Backspace, "~" Delete.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::newRow("between digits") << u"3o0"_s << u"30"_s << u"3o0"_s;
    QTest::newRow("at the end") << u"30o"_s << u"30"_s << u"30o"_s;
    QTest::newRow("first") << u"o30"_s << u"30"_s << u"o30"_s;
    QTest::newRow("two in a row") << u"3ab0"_s << u"30"_s << u"3ab0"_s;
    QTest::newRow("two apart") << u"1a2b3"_s << u"123"_s << u"1a2b3"_s;
    QTest::newRow("typed at the start later") << u"30<x"_s << u"30"_s << u"x30"_s;
    QTest::newRow("the digit after it rubbed out") << u"3o0#"_s << u"3"_s << u"3o"_s;
    QTest::newRow("the digit before it deleted") << u"3o0<~"_s << u"0"_s << u"o0"_s;
}

// A refusal quotes the keys as they were typed, a dropped one where it fell.
void TestRoutines::typedTextKeepsDroppedKeysInPlace()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    NumberEdit edit;
    for (const QChar c : keys) {
        if (c == u'<')
            QTest::keyClick(&edit, Qt::Key_Home);
        else if (c == u'#')
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else if (c == u'~')
            QTest::keyClick(&edit, Qt::Key_Delete);
        else
            QTest::keyClicks(&edit, QString(c));
    }
    QCOMPARE(edit.shownText(), shown);
    QCOMPARE(edit.typedText(), typed);
}

void TestRoutines::pastedText_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("textAfter");  // the edit held "12", cursor at the end
    QTest::addColumn<bool>("refused");

    // Ctrl+V as QTest sends it, as X sends it, and the context menu's paste.
    for (const int how : {0, 1, 2}) {
        const char *name = how == 0 ? "Ctrl+V" : how == 1 ? "X Ctrl+V" : "menu";
        QTest::addRow("%s digits", name) << u"45"_s << how << u"1245"_s << false;
        QTest::addRow("%s a decimal", name) << u".5"_s << how << u"12.5"_s << false;
        QTest::addRow("%s a letter among digits", name) << u"3o0"_s << how << u"12"_s << true;
        QTest::addRow("%s a sign", name) << u"-5"_s << how << u"12"_s << true;
        QTest::addRow("%s not a number", name) << u"nan"_s << how << u"12"_s << true;
        QTest::addRow("%s full-width digits", name) << u"３０"_s << how << u"1230"_s << false;
        QTest::addRow("%s a line break after", name) << u"270\n"_s << how << u"12270"_s << false;
        QTest::addRow("%s blanks around", name) << u" \t5\r\n"_s << how << u"125"_s << false;
        QTest::addRow("%s a blank inside", name) << u"3 4"_s << how << u"12"_s << true;
    }
}

// A paste takes the test the keys take, for the whole text: all or nothing;
// the blanks around it are trimmed. A refused paste says why, in the field's
// own words, and leaves the text as it was, refused as after a dropped key.
void TestRoutines::pastedText()
{
    QFETCH(QString, pasted);
    QFETCH(int, how);
    QFETCH(QString, textAfter);
    QFETCH(bool, refused);

    NumberEdit edit;
    edit.setRefusalMessage(u"收现金额不是有效的数字，请重输！"_s);
    edit.setText(u"12"_s);
    QSignalSpy refusals(&edit, &NumberEdit::pasteRefused);
    QGuiApplication::clipboard()->setText(pasted);
    if (how == 0)
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    else if (how == 1)
        testsupport::pressCtrl(&edit, Qt::Key_V);
    else
        edit.paste();
    QCoreApplication::processEvents();
    QCOMPARE(edit.shownText(), textAfter);
    QCOMPARE(refusals.size(), refused ? 1 : 0);
    QCOMPARE(m_ctx->prompt().texts(), refused ? QStringList{u"收现金额不是有效的数字，请重输！"_s} : QStringList{});
    QCOMPARE(edit.keyDropped(), refused);
    QCOMPARE(edit.money().has_value(), !refused);
}

// "3o0" leaves "30" in the edit; its number is refused until the text is
// entered again whole: typed or pasted over it all, emptied, or set by the
// program.
void TestRoutines::droppedKeyLeavesTheTextRefused()
{
    NumberEdit edit;
    QTest::keyClicks(&edit, u"3o0"_s);
    QCOMPARE(edit.shownText(), u"30"_s);
    QCOMPARE(edit.money(), std::nullopt);
    QCOMPARE(edit.number(), std::nullopt);
    QVERIFY(!Money::parse(edit.numberText().trimmed()));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.money(), std::nullopt);  // still not what was meant
    QTest::keyClicks(&edit, u"5"_s);        // typed on, not over
    QCOMPARE(edit.money(), std::nullopt);

    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, u"300"_s);
    QCOMPARE(edit.money(), Money::fromWhole(300));
    QCOMPARE(edit.numberText(), u"300"_s);

    // Pasted over the whole text with the keys X sends.
    QTest::keyClicks(&edit, u"x"_s);
    QCOMPARE(edit.money(), std::nullopt);
    testsupport::pressCtrl(&edit, Qt::Key_A);
    testsupport::pasteByKey(&edit, u"270"_s);
    QCOMPARE(edit.money(), Money::fromWhole(270));

    // A blank dropped inside the number counts as any key.
    edit.clear();
    QTest::keyClicks(&edit, u"1 2"_s);
    QCOMPARE(edit.shownText(), u"12"_s);
    QCOMPARE(edit.money(), std::nullopt);
    QVERIFY(!Money::parse(edit.numberText().trimmed()));

    edit.setText(u"5"_s);  // the program's text stands as set
    QCOMPARE(edit.number(), 5.0);
    QTest::keyClicks(&edit, u"x"_s);
    QVERIFY(!edit.isBlank());
    edit.clear();
    QVERIFY(edit.isBlank());
    QTest::keyClicks(&edit, u"o8"_s);  // dropped into the empty field: still dropped
    QCOMPARE(edit.money(), std::nullopt);
    QVERIFY(!edit.isBlank());

    // A field that follows another takes its mark along.
    NumberEdit follower;
    follower.takeFrom(edit);
    QCOMPARE(follower.shownText(), u"8"_s);
    QCOMPARE(follower.money(), std::nullopt);
}

void TestRoutines::readAsTyped_data()
{
    // Steps on a field that holds "start", set by the program: "k:" keys,
    // "c:" typed characters without key codes, "i:" an input method's commit,
    // "p:" Ctrl+V as X sends it, "t:" text set by the program, "s" the whole
    // text selected by the program (as a window offers it), "a" Ctrl+A as X
    // sends it, "z" Ctrl+Z as X sends it, "y" Ctrl+Shift+Z, "Y" Ctrl+Y,
    // "u" and "r" undo and redo from the context menu, "g:" characters typed
    // with AltGr (Ctrl+Alt held).
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("maxLength");      // 0: none
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("number");     // empty: refused
    QTest::addColumn<int>("pasteRefusals");

    // A refused key is the start of what is typed over a selected text: what
    // follows it never replaces the text cleanly.
    QTest::newRow("comma over the offered 1") << u"1"_s << QStringList{u"s"_s, u"k:,5"_s} << 0 << u"5"_s << QString() << 0;
    QTest::newRow("minus over the offered 1") << u"1"_s << QStringList{u"s"_s, u"k:-1"_s} << 0 << u"1"_s << QString() << 0;
    QTest::newRow("comma after Ctrl+A") << QString() << QStringList{u"k:12"_s, u"a"_s, u"k:,5"_s} << 0 << u"5"_s << QString() << 0;
    QTest::newRow("letter over a selected count") << u"10"_s << QStringList{u"s"_s, u"k:a7"_s} << 0 << u"7"_s << QString() << 0;
    QTest::newRow("Chinese committed over a selection")
        << u"1"_s << QStringList{u"s"_s, u"i:五"_s, u"k:5"_s} << 0 << u"5"_s << QString() << 0;
    QTest::newRow("selected again after the refusal")
        << u"1"_s << QStringList{u"s"_s, u"k:,"_s, u"a"_s, u"k:5"_s} << 0 << u"5"_s << u"5"_s << 0;
    QTest::newRow("typed over the selection, cleanly") << u"1"_s << QStringList{u"s"_s, u"k:2.5"_s} << 0 << u"2.5"_s << u"2.5"_s << 0;

    // A refused paste leaves the text it was pasted over or onto refused as
    // well, until the text is replaced whole (it stays selected as it was);
    // so does a key typed with AltGr.
    QTest::newRow("pasted over the offered 1") << u"1"_s << QStringList{u"s"_s, u"p:2x"_s} << 0 << u"1"_s << QString() << 1;
    QTest::newRow("typed over the offered 1 after a refused paste")
        << u"1"_s << QStringList{u"s"_s, u"p:2x"_s, u"k:5"_s} << 0 << u"5"_s << u"5"_s << 1;
    QTest::newRow("pasted after the digits") << u"12"_s << QStringList{u"p:-3"_s} << 0 << u"12"_s << QString() << 1;
    QTest::newRow("typed on after a refused paste") << u"12"_s << QStringList{u"p:-3"_s, u"k:4"_s} << 0 << u"124"_s << QString() << 1;
    QTest::newRow("AltGr key over the offered 1")
        << u"1"_s << QStringList{u"s"_s, u"g:\u20AC"_s} << 0 << u"1"_s << QString() << 0;
    QTest::newRow("AltGr key among digits") << QString() << QStringList{u"k:1"_s, u"g:@"_s, u"k:5"_s} << 0 << u"15"_s << QString() << 0;
    QTest::newRow("AltGr digit") << QString() << QStringList{u"k:1"_s, u"g:5"_s} << 0 << u"15"_s << u"15"_s << 0;

    // Undo and redo never bring back a refused text as a number.
    QTest::newRow("undone and redone") << QString() << QStringList{u"k:27o0"_s, u"z"_s, u"y"_s} << 0 << u"270"_s << QString() << 0;
    QTest::newRow("undone and redone with Ctrl+Y")
        << QString() << QStringList{u"k:27o0"_s, u"z"_s, u"Y"_s} << 0 << u"270"_s << QString() << 0;
    QTest::newRow("undone after typing over") << QString() << QStringList{u"k:3o0"_s, u"a"_s, u"k:5"_s, u"z"_s} << 0 << u"5"_s << u"5"_s << 0;
    QTest::newRow("undone after emptying")
        << QString() << QStringList{u"k:3o0"_s, u"a"_s, u"k:\b"_s, u"k:5"_s, u"z"_s, u"z"_s} << 0 << u"5"_s << u"5"_s << 0;
    QTest::newRow("undone and redone from the menu")
        << QString() << QStringList{u"k:27o0"_s, u"u"_s, u"r"_s} << 0 << u"270"_s << QString() << 0;
    QTest::newRow("undone from the menu after typing over")
        << QString() << QStringList{u"k:3o0"_s, u"a"_s, u"k:5"_s, u"u"_s} << 0 << u"5"_s << u"5"_s << 0;
    QTest::newRow("undo without a refusal") << QString() << QStringList{u"k:12"_s, u"a"_s, u"k:5"_s, u"z"_s} << 0 << u"12"_s << u"12"_s << 0;
    QTest::newRow("undo and redo without a refusal")
        << QString() << QStringList{u"k:12"_s, u"a"_s, u"k:5"_s, u"u"_s, u"r"_s} << 0 << u"5"_s << u"5"_s << 0;
    QTest::newRow("undo after the program set the text")
        << QString() << QStringList{u"k:3o0"_s, u"t:8"_s, u"k:1"_s, u"z"_s} << 0 << u"8"_s << u"8"_s << 0;

    // Nothing is cut at the maximum length.
    QTest::newRow("a key beyond the length") << QString() << QStringList{u"k:12345"_s} << 4 << u"1234"_s << QString() << 0;
    QTest::newRow("a paste beyond the length") << u"20"_s << QStringList{u"a"_s, u"p:12345"_s} << 4 << u"20"_s << QString() << 1;
    QTest::newRow("a paste beyond what is left") << u"12"_s << QStringList{u"p:345"_s} << 4 << u"12"_s << QString() << 1;
    QTest::newRow("a commit beyond the length") << u"12"_s << QStringList{u"i:３４５"_s} << 4 << u"12"_s << QString() << 1;
    QTest::newRow("typed over the selection at the length")
        << u"1234"_s << QStringList{u"a"_s, u"k:9876"_s} << 4 << u"9876"_s << u"9876"_s << 0;
    QTest::newRow("pasted over the selection at the length")
        << u"1234"_s << QStringList{u"a"_s, u"p:9876"_s} << 4 << u"9876"_s << u"9876"_s << 0;
    QTest::newRow("the program's longer text stands") << u"12345"_s << QStringList{} << 4 << u"12345"_s << u"12345"_s << 0;

    // Invisible characters count as any other refused key.
    QTest::newRow("zero-width space typed") << QString() << QStringList{u"k:12"_s, u"c:\u200B"_s, u"k:5"_s} << 0 << u"125"_s << QString() << 0;
    QTest::newRow("soft hyphen typed") << QString() << QStringList{u"k:12"_s, u"c:\u00AD"_s, u"k:5"_s} << 0 << u"125"_s << QString() << 0;
    QTest::newRow("word joiner committed") << QString() << QStringList{u"k:12"_s, u"i:\u2060"_s, u"k:5"_s} << 0 << u"125"_s << QString() << 0;
    QTest::newRow("emoji committed") << QString() << QStringList{u"k:12"_s, u"i:\U0001F600"_s, u"k:5"_s} << 0 << u"125"_s << QString() << 0;
    QTest::newRow("zero-width space pasted") << u"12"_s << QStringList{u"p:\u200B5"_s} << 0 << u"12"_s << QString() << 1;
}

// The field reads what was typed, to the last key: a refused key over a
// selection, undo and redo, the maximum length and invisible characters
// never leave a number that was not typed.
void TestRoutines::readAsTyped()
{
    QFETCH(QString, start);
    QFETCH(QStringList, steps);
    QFETCH(int, maxLength);
    QFETCH(QString, shown);
    QFETCH(QString, number);
    QFETCH(int, pasteRefusals);

    NumberEdit edit;
    edit.resize(200, 30);
    if (maxLength > 0)
        edit.setMaxLength(maxLength);
    edit.setText(start);
    QSignalSpy refusals(&edit, &NumberEdit::pasteRefused);
    const auto fromMenu = [&edit](const char *command) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&edit, &event);
        std::unique_ptr<QMenu> menu(edit.findChild<QMenu *>());
        QVERIFY(menu);
        const QString text = QLineEdit::tr(command);
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(text) && action->isEnabled())
                action->trigger();
        }
    };
    for (const QString &step : steps) {
        const QString arg = step.mid(2);
        switch (step.at(0).unicode()) {
        case u'k': QTest::keyClicks(&edit, arg); break;
        case u'c': testsupport::typeCharacters(&edit, arg); break;
        case u'i': testsupport::commitInputMethod(&edit, u"x"_s, arg); break;
        case u'p': testsupport::pasteByKey(&edit, arg); break;
        case u'g': testsupport::typeWithAltGr(&edit, arg); break;
        case u't': edit.setText(arg); break;
        case u's': edit.selectAll(); break;
        case u'a': testsupport::pressCtrl(&edit, Qt::Key_A); break;
        case u'z': testsupport::pressCtrl(&edit, Qt::Key_Z); break;
        case u'y': QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); break;
        case u'Y': QTest::keyClick(&edit, Qt::Key_Y, Qt::ControlModifier); break;
        case u'u': fromMenu("&Undo"); break;
        case u'r': fromMenu("&Redo"); break;
        }
        QCoreApplication::processEvents();
    }
    QCOMPARE(edit.shownText(), shown);
    QCOMPARE(refusals.size(), pasteRefusals);
    if (number.isEmpty()) {
        QVERIFY2(!edit.number(), qPrintable(u"read as %1"_s.arg(edit.number().value_or(0))));
        QCOMPARE(edit.money(), std::nullopt);
        QVERIFY(!Money::parse(edit.numberText().trimmed()));
        return;
    }
    QCOMPARE(edit.number(), number.toDouble());
    QCOMPARE(edit.money(), Money::parse(number));
    QCOMPARE(edit.numberText(), number);
}

// ---------------------------------------------------------------------------

void TestRoutines::nextBillSerial_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");

    // The clock stands at 2026-03-15.
    QTest::newRow("none today") << u"009"_s << QStringList() << u"XH26031500900001"_s;
    QTest::newRow("highest 00041") << u"009"_s
        << QStringList{u"XH26031500900007"_s, u"XH26031500900041"_s, u"XH26031500900039"_s}
        << u"XH26031500900042"_s;
    QTest::newRow("other operators and days do not count") << u"009"_s
        << QStringList{u"XH26031501000099"_s, u"XH26031400900077"_s, u"XH25031500900088"_s}
        << u"XH26031500900001"_s;
    QTest::newRow("own serial among others") << u"009"_s
        << QStringList{u"XH26031501000099"_s, u"XH26031500900003"_s, u"XH26031600900050"_s}
        << u"XH26031500900004"_s;
    QTest::newRow("other operator's id") << u"010"_s
        << QStringList{u"XH26031501000099"_s, u"XH26031500900003"_s}
        << u"XH26031501000100"_s;
    // An id with a LIKE wildcard matches only itself.
    QTest::newRow("id with a wildcard") << u"0_9"_s
        << QStringList{u"XH2603150X900050"_s}
        << u"XH2603150_900001"_s;
}

void TestRoutines::nextBillSerial()
{
    useDatabase();
    QFETCH(QString, userId);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);

    store(stored);
    vars().CurrentUserId = userId;
    // The computer's date counts, not the business date.
    vars().BusinessDate = QDateTime(QDate(2026, 3, 14), QTime(8, 0));
    QCOMPARE(core::NextBillSerial(), expected);
}

void TestRoutines::nextBillSerialReadsOnly()
{
    useDatabase();
    store({u"XH26031500900041"_s});
    QCOMPARE(core::NextBillSerial(), u"XH26031500900042"_s);
    QCOMPARE(core::NextBillSerial(), u"XH26031500900042"_s);
    QCOMPARE(storedSerials(), QStringList{u"XH26031500900041"_s});
}

void TestRoutines::usedUpSequenceIsRefused()
{
    useDatabase();
    store({u"XH26031500900099"_s, u"XH26031500999999"_s});
    QVERIFY_THROWS_EXCEPTION(db::DbError, core::NextBillSerial());
    QVERIFY_THROWS_EXCEPTION(db::DbError, core::DrawBillSerial());
    QCOMPARE(storedSerials().size(), 2);
}

void TestRoutines::drawStoresEachSerial()
{
    useDatabase();
    store({u"XH26031401000005"_s});
    QCOMPARE(core::DrawBillSerial(), u"XH26031500900001"_s);
    QCOMPARE(core::DrawBillSerial(), u"XH26031500900002"_s);
    // A proposed serial that is still free is stored as it is.
    QCOMPARE(core::DrawBillSerial(u"XH26031500900007"_s), u"XH26031500900007"_s);
    QCOMPARE(storedSerials(), (QStringList{u"XH26031401000005"_s, u"XH26031500900001"_s, u"XH26031500900002"_s,
                                           u"XH26031500900007"_s}));
}

void TestRoutines::shownSerialTakenByAnotherWorkstation()
{
    useDatabase();
    // Workstation A shows the next serial; B, same operator id, stores it first.
    const QString shown = core::NextBillSerial();
    QCOMPARE(shown, u"XH26031500900001"_s);
    {
        db::Database other(testsupport::testDatabase().settings());
        QVERIFY(other.open());
        QCOMPARE(core::drawBillSerial(other, core::billSerialPrefix(QDate(2026, 3, 15), u"009"_s)), shown);
    }
    QCOMPARE(core::DrawBillSerial(shown), u"XH26031500900002"_s);
    QCOMPARE(storedSerials(), (QStringList{u"XH26031500900001"_s, u"XH26031500900002"_s}));
}

void TestRoutines::collisionInsideTransaction()
{
    useDatabase();
    db::Database &db = dbhouse().adoacccon;
    const QString shown = core::NextBillSerial();
    {
        db::Database other(testsupport::testDatabase().settings());
        QVERIFY(other.open());
        core::drawBillSerial(other, core::billSerialPrefix(QDate(2026, 3, 15), u"009"_s));
    }

    db::TransactionGuard guard(db);
    store({u"XH26031500800001"_s});   // the transaction has work in it already
    const QString drawn = core::DrawBillSerial(shown);
    QCOMPARE(drawn, u"XH26031500900002"_s);
    // The transaction is still usable after the refused insert.
    store({u"XH26031500800002"_s});
    guard.commit();

    QCOMPARE(storedSerials(), (QStringList{u"XH26031500800001"_s, u"XH26031500800002"_s, u"XH26031500900001"_s,
                                           u"XH26031500900002"_s}));
}

void TestRoutines::eightWorkstationsDrawingAtOnce()
{
    useDatabase();
    // Eight workstations, each with its own connection, draw serials of one
    // prefix at once; half of them inside a transaction that reads before the
    // draw and writes after it, as opening a table does.
    const QString prefix = core::billSerialPrefix(QDate(2026, 3, 15), u"009"_s);
    constexpr int Workstations = 8;
    constexpr int PerWorkstation = 40;
    QStringList drawn[Workstations];
    const QStringList failures = testsupport::atWorkstations(Workstations, [&](db::Database &connection, int n) {
        db::Query q(connection);
        for (int i = 0; i < PerWorkstation; ++i) {
            if (n % 2 == 0) {
                drawn[n] << core::drawBillSerial(connection, prefix);
                continue;
            }
            db::TransactionGuard tx(connection);
            q.setSql(u"select count(*) as expr1001 from yhczrzls where yhmc= :n"_s);
            q.setParam(u"n"_s, QString::number(n));
            q.open();
            if (q.integer(u"expr1001"_s) != i)
                throw db::DbError(u"the workstation's earlier rows are not all there"_s);
            const QString serial = core::drawBillSerial(connection, prefix);
            q.setSql(u"insert into yhczrzls (yhmc, sbsj) values (:n, :serial)"_s);
            q.setParam(u"n"_s, QString::number(n));
            q.setParam(u"serial"_s, serial);
            q.exec();
            tx.commit();
            drawn[n] << serial;
        }
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QStringList all;
    for (int n = 0; n < Workstations; ++n)
        all += drawn[n];
    // Every serial handed out once, none skipped, each stored.
    all.sort();
    QStringList expected;
    for (int i = 1; i <= Workstations * PerWorkstation; ++i)
        expected << prefix + u"%1"_s.arg(i, 5, 10, QLatin1Char('0'));
    QCOMPARE(all, expected);
    QCOMPARE(storedSerials(), expected);
    // The transactions' own rows are all there too.
    QCOMPARE(testsupport::scalar(dbhouse().adoacccon, u"select count(*) as expr1001 from yhczrzls"_s),
             qint64(Workstations / 2 * PerWorkstation));
}

QTEST_MAIN(TestRoutines)
#include "tst_routines.moc"

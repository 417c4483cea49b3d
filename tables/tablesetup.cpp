/*
 * Validates and writes the dining-table register ftb: check vets a dialog's fields, and add and
 * modify store one table. remove, removeAndRenumber and clearAll delete tables, and batchNumbers
 * with generate create a run of numbered tables in one go. Each write runs under a
 * db::TransactionGuard and commits only on its success path; a refusal returns its SetupOutcome
 * first. The table name is stored as "number name", and fieldsOfRow splits it back. messageFor
 * turns each outcome into the text the dialogs show.
 */
#include "tables/tablesetup.h"
#include "core/preparedtables.h"
#include "core/db/database.h"
#include "core/db/query.h"

#include <QRegularExpression>
#include <QSet>

namespace tables {

namespace {
// Alias given to every count(*) in this file, read back with q.integer(Expr).
const QString Expr = QStringLiteral("expr1001");
// The room-fee choice: stored as the boolean sfjf, true only for this exact text, and read back as
// one of the two.
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// The fixed values the dialogs write.
constexpr int UnderHalfHour = 30;
// Written to xybxs and dybxs by add and modify; generate writes the same 30 and 60 as literals.
constexpr int OverHalfHour = 60;
// Batch rows per insert statement (ten values each).
constexpr int RowsPerInsert = 50;
// Each lookup binds one number and one name per key, 800 parameters for a full chunk.
constexpr int KeysPerQuery = 400;

// Blank seats count as 4 and a blank fee as 0, so check passes them and the writes store those
// values.
QString seatsText(const TableFields &f) { return f.seats.trimmed().isEmpty() ? QStringLiteral("4") : f.seats.trimmed(); }
QString feeText(const TableFields &f) { return f.fee.trimmed().isEmpty() ? QStringLiteral("0") : f.fee.trimmed(); }
// Number "A01" and name "包间" give fjmc "A01 包间"; afterFirstBlank undoes this.
QString fullName(const TableFields &f) { return f.number.trimmed() + u' ' + f.name.trimmed(); }

QString afterFirstBlank(const QString &name)
{
    const qsizetype blank = name.indexOf(u' ');
    // No blank returns the whole text; only the first blank splits, so "A01 大 厅" gives "大 厅".
    return blank < 0 ? name : name.mid(blank + 1);
}

TableFields fieldsOfRow(const db::Query &q)
{
    TableFields f;
    f.number = q.text(QStringLiteral("fjh")).trimmed();
    f.name = afterFirstBlank(q.text(QStringLiteral("fjmc")));
    f.state = q.text(QStringLiteral("fjzt"));
    f.type = q.text(QStringLiteral("ftlx"));
    f.seats = QString::number(q.integer(QStringLiteral("edrs")));
    f.roomFee = q.boolean(QStringLiteral("sfjf")) ? Yes : No;
    f.fee = q.money(QStringLiteral("bxfy")).toPlainString();
    return f;
}

QString markers(const QString &prefix, qsizetype count)
{
    QStringList m;
    for (qsizetype i = 0; i < count; ++i)
        m << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return m.join(u',');
}
} // namespace

const QStringList TableSetup::States = {QStringLiteral("空闲"), QStringLiteral("占用"), QStringLiteral("预订")};

// A to Z without L: 25 letters.
QStringList TableSetup::batchLetters()
{
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (c != 'L')
            letters << QString(QLatin1Char(c));
    }
    return letters;
}

TableSetup::TableSetup(db::Database &database) : m_db(database) {}

QStringList TableSetup::types()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select ftlx from ftlxb order by iid"));
    q.open();
    return q.texts(QStringLiteral("ftlx"));
}

// Checks run in this order and the first failure is the outcome; state and type are tested
// untrimmed, and only for emptiness.
SetupOutcome TableSetup::check(const TableFields &f)
{
    if (f.number.trimmed().isEmpty())
        return SetupOutcome::EmptyNumber;
    if (f.name.trimmed().isEmpty())
        return SetupOutcome::EmptyName;
    if (f.state.isEmpty())
        return SetupOutcome::EmptyState;
    if (f.type.isEmpty())
        return SetupOutcome::EmptyType;
    if (f.roomFee.isEmpty())
        return SetupOutcome::EmptyRoomFee;
    bool isInteger = false;
    seatsText(f).toInt(&isInteger);
    if (!isInteger)
        return SetupOutcome::SeatsNotInteger;
    // The fee text, blank read as 0, must be accepted by Money::parse.
    if (!Money::parse(feeText(f)))
        return SetupOutcome::FeeNotNumber;
    return SetupOutcome::Saved;
}

// The columns modify writes beside the state; fjh is the key and is not among them.
static RowValues detailValues(const TableFields &f)
{
    RowValues v;
    v.text(QStringLiteral("fjmc"), fullName(f))
        .text(QStringLiteral("ftlx"), f.type)
        .integer(QStringLiteral("edrs"), seatsText(f).toInt())
        .boolean(QStringLiteral("sfjf"), f.roomFee == Yes)
        .integer(QStringLiteral("xybxs"), UnderHalfHour)
        .integer(QStringLiteral("dybxs"), OverHalfHour)
        .money(QStringLiteral("bxfy"), Money::fromText(feeText(f)))
        .integer(QStringLiteral("xh"), 1);
    return v;
}

SetupOutcome TableSetup::add(const TableFields &f)
{
    if (const SetupOutcome c = check(f); c != SetupOutcome::Saved)
        return c;
    // Both duplicate checks and the insert share one transaction; a duplicate returns before
    // commit.
    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    // The number is compared trimmed; the name check below uses the whole "number name" text.
    q.setSql(QStringLiteral("select count(*) as expr1001 from ftb where fjh= :fjh"));
    q.setParam(QStringLiteral("fjh"), f.number.trimmed());
    q.open();
    if (q.integer(Expr) != 0)
        return SetupOutcome::DuplicateNumber;
    q.setSql(QStringLiteral("select count(*) as expr1001 from ftb where fjmc= :fjmc"));
    q.setParam(QStringLiteral("fjmc"), fullName(f));
    q.open();
    if (q.integer(Expr) != 0)
        return SetupOutcome::DuplicateName;
    q.setSql(QStringLiteral("insert into ftb(fjh,fjmc,fjzt,ftlx,edrs,sfjf,xybxs,dybxs,bxfy,xh)"));
    q.addSql(QStringLiteral(" values(:fjh,:fjmc,:fjzt,:ftlx,:edrs,:sfjf,:xybxs,:dybxs,:bxfy,:xh)"));
    q.setParam(QStringLiteral("fjh"), f.number.trimmed());
    q.setParam(QStringLiteral("fjmc"), fullName(f));
    q.setParam(QStringLiteral("fjzt"), f.state);
    q.setParam(QStringLiteral("ftlx"), f.type);
    q.setParam(QStringLiteral("edrs"), seatsText(f).toInt());
    q.setBool(QStringLiteral("sfjf"), f.roomFee == Yes);
    q.setParam(QStringLiteral("xybxs"), UnderHalfHour);
    q.setParam(QStringLiteral("dybxs"), OverHalfHour);
    q.setMoney(QStringLiteral("bxfy"), Money::fromText(feeText(f)));
    q.setParam(QStringLiteral("xh"), 1);
    q.exec();
    guard.commit();
    return SetupOutcome::Saved;
}

SetupOutcome TableSetup::modify(const TableFields &f, const QString &readState)
{
    if (const SetupOutcome c = check(f); c != SetupOutcome::Saved)
        return c;
    // check already rejected an empty state; a nonempty text that stateFromText does not know is
    // also reported as EmptyState.
    const std::optional<TableState> chosen = stateFromText(f.state);
    if (!chosen)
        return SetupOutcome::EmptyState;
    const QString fjh = f.number.trimmed();
    db::TransactionGuard guard(m_db);
    // A table gathered at the cashier's desk is the desk's until it is settled.
    if (core::preparedForCheckout(m_db, fjh))
        return SetupOutcome::AtCheckoutDesk;
    db::Query q(m_db);
    // One query reads the table's stored name and counts other tables already using the new name;
    // b.fjh <> :fjh1 keeps the table itself out, so resaving an unchanged name is no duplicate.
    q.setSql(QStringLiteral("select fjmc, (select count(*) from ftb b where b.fjmc= :fjmc and b.fjh<> :fjh1) as expr1001 "
                            "from ftb where fjh= :fjh"));
    q.setParam(QStringLiteral("fjmc"), fullName(f));
    q.setParam(QStringLiteral("fjh1"), fjh);
    q.setParam(QStringLiteral("fjh"), fjh);
    q.open();
    if (q.isEmpty())
        return SetupOutcome::NoSuchTable;
    if (q.integer(Expr) != 0)
        return SetupOutcome::DuplicateName;
    // A rename is refused while the table has open lines; keeping the name is allowed even then.
    if (q.text(QStringLiteral("fjmc")) != fullName(f) && hasOpenLines(fjh))
        return SetupOutcome::HasOpenLines;
    // An unrecognised read state is taken as Free.
    const TableState expected = stateFromText(readState).value_or(TableState::Free);
    // The move carries the expected and chosen states with the detail columns; NotAllowed and
    // ChangedMeanwhile both reach the user as ChangedMeanwhile.
    switch (TableStates(m_db).move(fjh, TableMove::Setup, expected, detailValues(f), chosen)) {
    case MoveOutcome::Moved:
        break;
    case MoveOutcome::NoSuchTable:
        return SetupOutcome::NoSuchTable;
    case MoveOutcome::ChangedMeanwhile:
    case MoveOutcome::NotAllowed:
        return SetupOutcome::ChangedMeanwhile;
    }
    guard.commit();
    return SetupOutcome::Saved;
}

std::optional<TableFields> TableSetup::fieldsOf(const QString &fjh)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from ftb where fjh= :fjh"));
    q.setParam(QStringLiteral("fjh"), fjh.trimmed());
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return fieldsOfRow(q);
}

// Descending iid puts the newest row first, and fieldsOfRow reads that row.
std::optional<TableFields> TableSetup::lastTable()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from ftb order by iid desc"));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return fieldsOfRow(q);
}

bool TableSetup::hasOpenLines(const QString &fjh)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select count(*) as expr1001 from ftxhmxlsb where fjh= :fjh"));
    q.setParam(QStringLiteral("fjh"), fjh.trimmed());
    q.open();
    return q.integer(Expr) > 0;
}

SetupOutcome TableSetup::remove(const QString &fjh)
{
    db::TransactionGuard guard(m_db);
    // The checkout-desk check comes before the open-lines check, so a table failing both reports
    // AtCheckoutDesk.
    if (core::preparedForCheckout(m_db, fjh))
        return SetupOutcome::AtCheckoutDesk;
    if (hasOpenLines(fjh))
        return SetupOutcome::HasOpenLines;
    db::Query q(m_db);
    q.setSql(QStringLiteral("delete from ftb where fjh= :fjh "));
    q.setParam(QStringLiteral("fjh"), fjh.trimmed());
    // A count of zero from exec still commits and is reported as NoSuchTable.
    const int deleted = q.exec();
    guard.commit();
    return deleted > 0 ? SetupOutcome::Deleted : SetupOutcome::NoSuchTable;
}

SetupOutcome TableSetup::removeAndRenumber(qint64 iid)
{
    // Deletes by iid, then renumbers xh over all of ftb in the same transaction, so xh runs 1, 2,
    // 3 again after the delete.
    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    q.setSql(QStringLiteral("select fjh from ftb where iid= :iid"));
    q.setParam(QStringLiteral("iid"), iid);
    q.open();
    if (q.isEmpty())
        return SetupOutcome::NoSuchTable;
    // Open lines are checked on the row's number, read before the delete.
    if (hasOpenLines(q.text(QStringLiteral("fjh"))))
        return SetupOutcome::HasOpenLines;
    q.setSql(QStringLiteral("delete from ftb where iid= :iid"));
    q.setParam(QStringLiteral("iid"), iid);
    q.exec();
    renumberByIid(m_db, QStringLiteral("ftb"));
    guard.commit();
    return SetupOutcome::Deleted;
}

SetupOutcome TableSetup::clearAll()
{
    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    q.setSql(QStringLiteral("select count(*) as expr1001 from ftb where fjzt= :fjzt"));
    q.setParam(QStringLiteral("fjzt"), stateText(TableState::Occupied));
    q.open();
    // Only tables stored as occupied block the clear; free and reserved ones are deleted with the
    // rest.
    if (q.integer(Expr) > 0)
        return SetupOutcome::SomeOccupied;
    q.setSql(QStringLiteral("delete from ftb "));
    q.exec();
    guard.commit();
    return SetupOutcome::Cleared;
}

BatchResult TableSetup::batchNumbers(const BatchInput &input, QStringList *numbers)
{
    BatchResult r;
    const QString from = input.from.trimmed();
    const QString to = input.to.trimmed();
    // Checks run as blanks, digits, order, letter width, then count; the first failing one is the
    // outcome.
    if (from.isEmpty() || to.isEmpty() || input.type.isEmpty()) {
        r.outcome = BatchOutcome::Incomplete;
        return r;
    }
    // At most nine digits, so toInt below stays within int: 999999999 is under 2^31.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(from).hasMatch() || !digits.match(to).hasMatch()) {
        r.outcome = BatchOutcome::NotInteger;
        return r;
    }
    const int first = from.toInt();
    const int last = to.toInt();
    if (last < first) {
        r.outcome = BatchOutcome::FromAfterTo;
        return r;
    }
    const QString letter = input.letter.trimmed();
    if (!letter.isEmpty() && (from.size() > 4 || to.size() > 4)) {
        r.outcome = BatchOutcome::LetterNumberTooLong;
        return r;
    }
    // The count is last - first + 1, so from 5 to 9 is 5 tables; it is compared with MaxBatch.
    if (qint64(last) - first + 1 > MaxBatch) {
        r.outcome = BatchOutcome::TooMany;
        return r;
    }
    // numbers is cleared only once every check passed, so a refusal leaves it as the caller passed
    // it.
    numbers->clear();
    for (int n = first; n <= last; ++n) {
        if (letter.isEmpty())
            *numbers << QString::number(n);
        else
            *numbers << letter + QStringLiteral("%1").arg(n, int(from.size()), 10, QLatin1Char('0'));
    }
    r.outcome = BatchOutcome::Generated;
    return r;
}

BatchResult TableSetup::generate(const BatchInput &input)
{
    QStringList numbers;
    BatchResult r = batchNumbers(input, &numbers);
    if (r.outcome != BatchOutcome::Generated)
        return r;
    QStringList names;
    // Names follow fullName's form, number, blank, type, with the type untrimmed.
    for (const QString &n : numbers)
        names << n + u' ' + input.type;

    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    QSet<QString> skipped;
    // Looks up existing rows per chunk of 400 numbers and their names together, in iid order.
    for (qsizetype start = 0; start < numbers.size(); start += KeysPerQuery) {
        const QStringList chunk = numbers.mid(start, KeysPerQuery);
        const QStringList nameChunk = names.mid(start, KeysPerQuery);
        q.setSql(QStringLiteral("select fjh, fjmc from ftb where fjh in (%1) or fjmc in (%2) order by iid")
                     .arg(markers(QStringLiteral("n"), chunk.size()), markers(QStringLiteral("m"), chunk.size())));
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            q.setParam(QStringLiteral("n%1").arg(i), chunk.at(i));
            q.setParam(QStringLiteral("m%1").arg(i), nameChunk.at(i));
        }
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString fjh = q.text(QStringLiteral("fjh")).trimmed();
            // A row with one of the chunk's numbers lists that number as existing; otherwise the
            // row matched by name, and that name's number is listed once as a repeated name.
            if (chunk.contains(fjh)) {
                r.existing << fjh;
                skipped.insert(fjh);
                continue;
            }
            const qsizetype i = nameChunk.indexOf(q.text(QStringLiteral("fjmc")).trimmed());
            // skipped keeps a number from being listed twice when several rows match it.
            if (i >= 0 && !skipped.contains(chunk.at(i))) {
                r.repeatedNames << nameChunk.at(i);
                skipped.insert(chunk.at(i));
            }
        }
    }
    // Walks backwards so removeAt does not shift the indices still to visit, and numbers and names
    // stay in step.
    for (qsizetype i = numbers.size() - 1; i >= 0; --i) {
        if (skipped.contains(numbers.at(i))) {
            numbers.removeAt(i);
            names.removeAt(i);
        }
    }
    // 120 remaining numbers give three inserts of 50, 50 and 20 rows.
    for (qsizetype start = 0; start < numbers.size(); start += RowsPerInsert) {
        const qsizetype count = qMin<qsizetype>(RowsPerInsert, numbers.size() - start);
        QStringList rows;
        for (qsizetype i = 0; i < count; ++i)
            rows << QStringLiteral("(:fjh%1,:fjmc%1,:fjzt,:ftlx,8,:sfjf,30,60,:bxfy,1)").arg(i);
        q.setSql(QStringLiteral("insert into ftb(fjh,fjmc,fjzt,ftlx,edrs,sfjf,xybxs,dybxs,bxfy,xh) values ")
                 + rows.join(u','));
        q.setParam(QStringLiteral("fjzt"), stateText(TableState::Free));
        q.setParam(QStringLiteral("ftlx"), input.type);
        q.setBool(QStringLiteral("sfjf"), false);
        // Each batch table is free, without room fee and with a fee of 6.
        q.setMoney(QStringLiteral("bxfy"), Money::fromWhole(6));
        for (qsizetype i = 0; i < count; ++i) {
            q.setParam(QStringLiteral("fjh%1").arg(i), numbers.at(start + i));
            q.setParam(QStringLiteral("fjmc%1").arg(i), names.at(start + i));
        }
        q.exec();
    }
    guard.commit();
    r.generated = int(numbers.size());
    return r;
}

void renumberByIid(db::Database &database, const QString &table)
{
    db::Query q(database);
    // Sets xh to each row's rank by iid: iids 3, 7 and 9 get xh 1, 2 and 3. The table name is
    // placed into the SQL text, not bound.
    q.setSql(QStringLiteral("update %1 set xh= (select count(*) from %1 b where b.iid <= %1.iid)").arg(table));
    q.exec();
}

QString TableSetup::messageFor(SetupOutcome outcome)
{
    switch (outcome) {
    case SetupOutcome::Saved: return QString();
    case SetupOutcome::EmptyNumber: return QStringLiteral("餐台编号不能为空！");
    case SetupOutcome::EmptyName: return QStringLiteral("餐台名称不能为空！");
    case SetupOutcome::EmptyState: return QStringLiteral("餐台状态不能为空！");
    case SetupOutcome::EmptyType: return QStringLiteral("餐台类型不能为空！");
    case SetupOutcome::EmptyRoomFee: return QStringLiteral("是否收包厢费用不能为空！");
    case SetupOutcome::SeatsNotInteger: return QStringLiteral("额定人数格式不对，应为整数！");
    case SetupOutcome::FeeNotNumber: return QStringLiteral("每小时包厢费用格式不对，应为数字！");
    case SetupOutcome::DuplicateNumber: return QStringLiteral("餐台号相同不能保存！");
    case SetupOutcome::DuplicateName: return QStringLiteral("餐台名称相同不能保存！");
    case SetupOutcome::AtCheckoutDesk: return core::messageFor(core::LineWrite::AtCheckoutDesk);
    case SetupOutcome::HasOpenLines: return QStringLiteral("此餐台还有没有结帐的消费记录，不能删除或更改餐台名称！");
    case SetupOutcome::SomeOccupied: return QStringLiteral("还有餐台在占用中，不能清空餐台！");
    case SetupOutcome::ChangedMeanwhile: return TableStates::messageFor(MoveOutcome::ChangedMeanwhile);
    case SetupOutcome::NoSuchTable: return TableStates::messageFor(MoveOutcome::NoSuchTable);
    case SetupOutcome::Deleted:
    case SetupOutcome::Cleared: return QString();
    }
    return QString();
}

QString TableSetup::messageFor(const BatchResult &r)
{
    switch (r.outcome) {
    // Success text, followed by the numbers and names left out, each list joined by "、".
    case BatchOutcome::Generated: {
        QString text = QStringLiteral("设置成功！");
        if (!r.existing.isEmpty())
            text += QStringLiteral("\n以下餐台号已经存在，没有重复生成：") + r.existing.join(QStringLiteral("、"));
        if (!r.repeatedNames.isEmpty())
            text += QStringLiteral("\n以下餐台名称已被其他餐台使用，没有生成：") + r.repeatedNames.join(QStringLiteral("、"));
        return text;
    }
    case BatchOutcome::Incomplete: return QStringLiteral("请填写完整的信息！");
    case BatchOutcome::NotInteger: return QStringLiteral("餐台号从、到必须是整数！");
    case BatchOutcome::FromAfterTo: return QStringLiteral("开始房台号不能大于结束房台号！");
    case BatchOutcome::LetterNumberTooLong: return QStringLiteral("当餐台号有字母标识时,餐台号数字最长为4位");
    case BatchOutcome::TooMany: return QStringLiteral("一次最多生成%1个餐台！").arg(MaxBatch);
    }
    return QString();
}

} // namespace tables

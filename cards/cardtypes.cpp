/*
 * Reads card types from fyklxb and drives the card-types grid over a db::TableObject. CardTypes
 * answers by plain queries. CardTypeEditor keeps at most one row pending in the table component
 * and remembers its grid row in m_pendingRow. A call that touches another row first posts the
 * pending one and stops when that post fails. Typed numbers are parsed before they reach the
 * table, and a unique-name violation on posting becomes DuplicateName.
 */
#include "cards/cardtypes.h"
#include "core/db/query.h"
#include "core/db/tableobject.h"
#include "platform/decimal/typednumber.h"

using namespace Qt::StringLiterals;

namespace cards {

QStringList CardTypes::names() const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select klx from fyklxb order by iid"));
    q.open();
    return q.texts(u"klx"_s);
}

std::optional<CardType> CardTypes::find(const QString &name) const
{
    if (name.isEmpty())
        return std::nullopt;
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from fyklxb where klx= :klx"));
    q.setParam(u"klx"_s, name);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    CardType t;
    t.iid = q.integer(u"iid"_s);
    t.name = q.text(u"klx"_s);
    t.pointsRate = q.real(u"jfl"_s);
    // A null discount reads as 10, that is no discount, matching the struct's default.
    t.discount = q.isNull(u"zk"_s) ? 10.0 : q.real(u"zk"_s);
    t.needsPassword = q.boolean(u"sfymm"_s);
    t.storedValue = q.boolean(u"sfczk"_s);
    return t;
}

// ---------------------------------------------------------------------------

void CardTypeEditor::open()
{
    m_table.cancel();
    m_pendingRow = -1;
    m_table.setOrderBy(u"iid"_s);
    m_table.open();
}

int CardTypeEditor::rowCount() const
{
    // A row being appended is not yet counted by the table, so one is added. Example: 3 stored
    // rows plus an append give 4, with the pending row at index 3.
    return m_table.rowCount() + (m_table.isNewRow() ? 1 : 0);
}

bool CardTypeEditor::isPending() const
{
    // Any table state other than Browse, inserting or editing, counts as pending.
    return m_table.state() != db::TableObject::State::Browse;
}

int CardTypeEditor::pendingRow() const
{
    // m_pendingRow is reported only while the table is not browsing.
    return isPending() ? m_pendingRow : -1;
}

int CardTypeEditor::append()
{
    // A pending row that cannot be posted stays, and its row is returned instead of a new one.
    if (isPending() && post() != CardTypeSave::Saved)
        return pendingRow();
    m_table.append();
    m_pendingRow = m_table.rowCount();
    return m_pendingRow;
}

QVariant CardTypeEditor::value(int row, const QString &name) const
{
    // The pending row shows the edit buffer, including a new row past the stored count; an
    // out-of-range row yields an invalid QVariant.
    if (isPending() && row == m_pendingRow)
        return m_table.fieldValue(name);
    if (row < 0 || row >= m_table.rowCount())
        return {};
    return m_table.valueAt(row, name);
}

CardTypeSave CardTypeEditor::setValue(int row, const QString &name, const QVariant &value)
{
    CardTypeSave saved = CardTypeSave::Saved;
    // Moving to another row posts the pending one first; when that post fails the new value is
    // dropped and the failure returned.
    if (isPending() && row != m_pendingRow) {
        saved = post();
        if (saved != CardTypeSave::Saved)
            return saved;
    }
    if (!isPending()) {
        if (row < 0 || row >= m_table.rowCount())
            return CardTypeSave::NothingPending;
        m_table.edit(row);
        m_pendingRow = row;
    }
    QVariant stored = value;
    // Type names are trimmed, whatever the case of the field name.
    if (name.compare(u"klx"_s, Qt::CaseInsensitive) == 0)
        stored = value.toString().trimmed();
    const db::Column *column = m_table.layout().column(name);
    // Only text sent to a Real column is parsed; a QVariant already holding a number goes in
    // unchanged.
    if (column && column->type == db::ColumnType::Real && value.metaType().id() == QMetaType::QString) {
        // An emptied number is no number; the posting rule fills its default.
        // Any other text must be a finite number: the row keeps its value.
        const QString text = value.toString().trimmed();
        const std::optional<double> number = exact::typedNumber(text);
        if (!text.isEmpty() && !number)
            return CardTypeSave::NotANumber;
        // Example: " 2.5 " stores 2.5, "" stores null for the rule's default, and "abc" returns
        // NotANumber with the row in edit but the field unchanged.
        stored = number ? QVariant(*number) : QVariant();
    }
    m_table.setValue(name, stored);
    // The result is that of the earlier post of another row, Saved when there was none.
    return saved;
}

CardTypeSave CardTypeEditor::toggle(int row, const QString &name)
{
    if (isPending() && row != m_pendingRow) {
        const CardTypeSave saved = post();
        if (saved != CardTypeSave::Saved)
            return saved;
    }
    if (!isPending()) {
        if (row < 0 || row >= m_table.rowCount())
            return CardTypeSave::NothingPending;
        m_table.edit(row);
        m_pendingRow = row;
    }
    // The edit buffer's current value is inverted and posted at once, so a toggle never stays
    // pending.
    m_table.setValue(name, !m_table.boolean(name));
    return post();
}

CardTypeSave CardTypeEditor::save()
{
    if (!isPending())
        return CardTypeSave::NothingPending;
    // Rows whose type name is an empty text cannot be chosen anywhere.
    db::Query q(m_table.database());
    // The delete runs on each save, before the post and straight against the database rather than
    // through the table component.
    q.setSql(QStringLiteral("delete from fyklxb where klx= :klx"));
    q.setParam(u"klx"_s, QString());
    q.exec();
    return post();
}

CardTypeSave CardTypeEditor::post()
{
    if (!isPending())
        return CardTypeSave::NothingPending;
    try {
        // A false post means the posting rule refused the row; it stays pending and its message
        // stays on the table.
        if (!m_table.post())
            return CardTypeSave::Refused;
    } catch (const db::DbError &e) {
        // A renamed type that takes another type's name: the unique index on
        // the name refuses it, as the rule refuses a new row with that name.
        if (!e.isUniqueViolation())
            throw;
        // Only a unique violation is turned into an outcome; any other database error is thrown on
        // to the caller.
        return CardTypeSave::DuplicateName;
    }
    // The pending row is forgotten only after a successful post.
    m_pendingRow = -1;
    return CardTypeSave::Saved;
}

void CardTypeEditor::cancel()
{
    m_table.cancel();
    m_pendingRow = -1;
}

CardTypeDelete CardTypeEditor::remove(int row)
{
    // A new pending row was never stored, so cancelling it is its deletion.
    if (isPending() && row == m_pendingRow && m_table.isNewRow()) {
        cancel();
        return CardTypeDelete::Deleted;
    }
    if (row < 0 || row >= m_table.rowCount())
        return CardTypeDelete::NoRow;
    // Any other pending change is dropped before a stored row is removed, and the refresh
    // renumbers the grid rows.
    cancel();
    m_table.remove(row);
    m_table.refresh();
    return CardTypeDelete::Deleted;
}

QString CardTypeEditor::messageFor(CardTypeSave result)
{
    switch (result) {
    case CardTypeSave::DuplicateName:
        return QStringLiteral("会员类型相同不能保存！");
    case CardTypeSave::NotANumber:
        return QStringLiteral("请输入有效的数字！");
    default:
        // Other outcomes carry no text here; a refusal's message comes from the table.
        return {};
    }
}

QString CardTypeEditor::deleteQuestion(const QString &name)
{
    return QStringLiteral("您确定要删除会员类型为：") + name + QStringLiteral("的记录吗？");
}

} // namespace cards

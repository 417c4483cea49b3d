#pragma once
// Card types (table fyklxb): the points rate, the discount, whether cards of
// the type need a password and whether they hold stored value. The card
// windows read a type by its name; the card-types window edits the rows in a
// grid through the data module's table component tklx, whose posting rule
// refuses a new row without a name or with a name already present and fills
// an empty points rate with 0 and an empty discount with 10.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace db {
class Database;
class TableObject;
} // namespace db

namespace cards {

struct CardType {
    qint64 iid = 0;
    QString name;               // Klx
    double pointsRate = 0;      // Jfl, percent
    double discount = 10;       // Zk, tenths of the price; 10 = none
    bool needsPassword = false; // Sfymm
    bool storedValue = false;   // sfczk
};

// Reading the types.
class CardTypes
{
public:
    explicit CardTypes(db::Database &database) : m_db(database) {}

    // The type names in creation (iid) order, as the card-issue window lists them.
    QStringList names() const;
    // The type of that name; nothing for an empty or unknown name.
    std::optional<CardType> find(const QString &name) const;

private:
    db::Database &m_db;
};

enum class CardTypeSave {
    Saved,
    NothingPending,  // no new or changed row
    Refused,         // the posting rule refused the row (its message: table().refusal())
    DuplicateName,   // a changed row took the name of another type
    NotANumber,      // a rate typed as something else than a finite number; nothing taken
};

enum class CardTypeDelete { Deleted, NoRow };

// The grid editor of the card-types window over a table component on
// fyklxb: the rows in iid order, one row pending at a time.
class CardTypeEditor
{
public:
    explicit CardTypeEditor(db::TableObject &table) : m_table(table) {}

    db::TableObject &table() const { return m_table; }
    // Reopens the rows in iid order; a pending row is dropped.
    void open();
    int rowCount() const;

    // A new row, pending until it is saved. Returns its row in the grid (the last).
    int append();
    bool isPending() const;
    // The row being appended or edited, -1 when none.
    int pendingRow() const;
    // The value shown in the grid: the pending value for the pending row.
    QVariant value(int row, const QString &field) const;
    // Sets a field of a row; another row's pending change is saved first (as a
    // grid posts a changed row when the cursor leaves it). Returns the outcome
    // of that save, Saved when there was none.
    CardTypeSave setValue(int row, const QString &field, const QVariant &value);
    // Inverts a Boolean field of a stored row and saves it at once.
    CardTypeSave toggle(int row, const QString &field);
    // "保存": removes rows whose type name is empty, then posts the pending row.
    CardTypeSave save();
    // Posts the pending row, as the grid does when the cursor leaves it.
    CardTypeSave post();
    void cancel();
    CardTypeDelete remove(int row);

    static QString messageFor(CardTypeSave result);
    // "您确定要删除会员类型为：" + name + "的记录吗？"
    static QString deleteQuestion(const QString &name);

private:
    db::TableObject &m_table;
    int m_pendingRow = -1;
};

} // namespace cards

#pragma once
// The register of waiters (fwydjb) as its grid window keeps it, through the
// data module's table component tfwy and its posting rule: a new waiter
// needs a name that is not registered yet, gets the next display number and
// the pinyin initials of the name. Deleting a waiter renumbers the others
// 1..n in the order they were added, in the same transaction.

#include <QString>
#include <QStringList>

class Tdbhouse;

namespace db {
class TableObject;
}

namespace tables {

enum class WaiterOutcome {
    Saved,
    NothingPending,
    Refused,   // the posting rule or the database refused the row; its change was dropped
    Deleted,
    NoRows,
};

class Waiters
{
public:
    explicit Waiters(Tdbhouse &dataModule);

    db::TableObject &table() const;
    // Every waiter, in iid order.
    void open();
    // The pick lists of the post and department columns.
    QStringList posts();
    QStringList departments();

    void append();
    void edit(int row);
    bool isPending() const;

    // Posts the pending row; when it is refused the change is dropped.
    // refusal: the refusal's text, when the rule or database gave one.
    WaiterOutcome save(QString *refusal = nullptr);
    // Deletes the waiter at this row and renumbers the rest.
    WaiterOutcome remove(int row);

    static QString deleteQuestion(const QString &name);

private:
    QStringList names(const QString &sql, const QString &column);

    Tdbhouse &m_dm;
};

} // namespace tables

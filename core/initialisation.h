#pragma once
// Initialisation of the database: empties groups of tables so that a
// restaurant can start afresh or drop its old consumption data. Each group
// runs as one transaction, so a failing statement leaves that group's tables
// as they were; the groups run in a fixed order and a failure stops the run.

#include "core/db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace core {

class DatabaseInitialisation
{
public:
    enum class Group {
        NewCards,        // "办理新卡表"
        Recharges,       // "充值凭证表"
        CardChanges,     // "换号和挂失补办"
        Consumption,     // "消费表", dated
        Other,           // "其它" (flags and the second log; not offered in the window)
        Reservations,    // "餐台预订表"
        TablesAndItems,  // "餐台表，收费项目表"
        Staff,           // "员工初始化"
        Commissions,     // "服务员提成初始化"
        Stock,           // "产品出入库表,库存表"
        SetMeals,        // "套餐表"
        SignBillUnits,   // "签单单位表"
    };

    // Which card vouchers the consumption group deletes.
    enum class CardVouchers { All, MemberCards, NonMemberCards };

    struct GroupInfo {
        Group group;
        QString checkBox;        // its box in the window
        QString caption;
        QStringList emptied;     // tables it empties whole
        QStringList dated;       // tables it empties up to the cut-off day
        QStringList updated;     // tables whose rows it changes
    };
    // Every group, in the order a run takes them.
    static const QList<GroupInfo> &groups();
    static const GroupInfo &info(Group group);

    explicit DatabaseInitialisation(db::Database &database) : m_db(database) {}

    // One group in one transaction. The consumption group deletes the dated
    // rows of the cut-off day and every day before it. Throws db::DbError.
    void runGroup(Group group, const QDate &cutOff, CardVouchers vouchers = CardVouchers::All);

    struct Outcome {
        bool ok = true;
        Group failedGroup = Group::NewCards;
        QString error;
    };
    // The chosen groups in the order of groups(); stops at the first failure,
    // the groups before it staying done.
    Outcome run(const QList<Group> &chosen, const QDate &cutOff, CardVouchers vouchers = CardVouchers::All);

    // The cut-off day typed as "yyyy-MM-dd" (single-digit months and days allowed).
    static QDate parseDate(const QString &text);

private:
    db::Database &m_db;
};

} // namespace core

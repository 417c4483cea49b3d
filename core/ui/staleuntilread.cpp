/*
 * Keeps the stale flag of a window whose last write ended with its outcome unknown. outcomeUnknown
 * sets the flag, clears what was typed and reads at once. readBeforeWrite lets a press through
 * only when the window is not stale, and otherwise reads and refuses. readNow clears the flag only
 * when m_read returns without a DbError.
 */
#include "core/ui/staleuntilread.h"
#include "core/db/dblog.h"
#include "core/db/transaction.h"
#include "core/db/waiting.h"

namespace core {

StaleUntilRead::StaleUntilRead(std::function<void()> read, std::function<void()> clearTyped)
    : m_read(std::move(read)), m_clearTyped(std::move(clearTyped))
{
}

void StaleUntilRead::outcomeUnknown()
{
    // The flag is set before the read, so a failing read leaves the window stale.
    m_stale = true;
    if (m_clearTyped)
        m_clearTyped();
    if (!readNow())
        showPlain(readFirstMessage());
}

bool StaleUntilRead::readBeforeWrite()
{
    if (!m_stale)
        return true;
    // The press is refused even when this read succeeds, so the user sees the fresh data before
    // pressing again.
    showPlain(readNow() ? readAgainMessage() : readFirstMessage());
    return false;
}

bool StaleUntilRead::readNow()
{
    const db::WaitShown shown(db::waiting(), readingMessage());
    // The millisecond bound is turned into whole seconds by integer division, so 1500 gives 1.
    const db::ConnectWithin within(db::OutcomeLookupMs / 1000);
    try {
        m_read();
        m_stale = false;
    } catch (const db::DbError &e) {
        db::logCaught(lcWindows, QStringLiteral("reading a window's data after an unknown outcome"), e);
    }
    return !m_stale;
}

QString StaleUntilRead::readingMessage()
{
    return QStringLiteral("上次操作的结果未知，正在重新读取数据，请稍候……");
}

QString StaleUntilRead::readAgainMessage()
{
    return QStringLiteral("上次操作的结果未知，现已重新读取数据：请核对窗口中的数据后再操作！");
}

QString StaleUntilRead::readFirstMessage()
{
    return QStringLiteral("上次操作的结果未知，且暂时无法读取数据库，窗口中的数据可能不是现在的：请稍后先查询核对，再操作！");
}

} // namespace core

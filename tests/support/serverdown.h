#pragma once
// A server that goes down as the answer to the next commit is lost and stays
// down until back(): the look-up for that commit's outcome and every statement
// meanwhile fail, so the outcome stays unknown. The waits the program shows
// run on a clock of the fixture's own, so nothing waits, and are kept.
//
//     testsupport::ServerDownAtCommit down(db());
//     w.spSkinButton3->click();         // 结果未知
//     down.back();
//     w.spSkinButton3->click();         // the same press again

#include "core/db/database.h"
#include "core/db/waiting.h"

#include <QStringList>
#include <memory>

namespace testsupport {

// Waits without waiting: a pause moves this clock on at once. Keeps the
// status lines the user was shown.
class SteppedWaiting : public db::Waiting
{
public:
    void begin(const QString &status) override { m_shown << status; }
    void end() override { ++m_ended; }
    qint64 elapsedMs() const override { return m_now; }
    void pause(int ms) override { m_now += ms; }
    QStringList shown() const { return m_shown; }
    int ended() const { return m_ended; }

private:
    qint64 m_now = 0;
    QStringList m_shown;
    int m_ended = 0;
};

class ServerDownAtCommit
{
public:
    // serverCommits: whether the server carried the commit out before it
    // went down.
    explicit ServerDownAtCommit(db::Database &database, bool serverCommits = true);
    ~ServerDownAtCommit();
    ServerDownAtCommit(const ServerDownAtCommit &) = delete;
    ServerDownAtCommit &operator=(const ServerDownAtCommit &) = delete;

    // The server answers again.
    void back();
    const SteppedWaiting &waiting() const { return *m_waiting; }

private:
    db::Database &m_database;
    std::shared_ptr<SteppedWaiting> m_waiting = std::make_shared<SteppedWaiting>();
    std::shared_ptr<db::Waiting> m_previous;
};

} // namespace testsupport

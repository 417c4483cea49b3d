#pragma once
// How the program waits for the database server where the user cannot go on
// meanwhile (the look-up of a commit's record after its answer was lost):
// what the user is shown, the clock that bounds the wait, and how long
// opening a connection may take. The data layer declares the wait and waits
// through it; the program installs one that shows a wait cursor and a status
// line (core::installWidgetServices), tests one on a clock of their own.
//
//     const db::WaitShown shown(db::waiting(), text);
//     const db::ConnectWithin within(seconds);   // reconnects wait no longer
//     ... tries, each followed by db::waiting().pause(ms) ...

#include <QString>
#include <memory>

namespace db {

class Waiting
{
public:
    virtual ~Waiting() = default;
    // The wait begins: status is the line the user is shown until end().
    virtual void begin(const QString &status);
    virtual void end();
    // Milliseconds on a steady clock (from any start: only differences count).
    virtual qint64 elapsedMs() const;
    // A pause between two tries.
    virtual void pause(int ms);
};

// The program's wait: a plain one (nothing shown, the steady clock) until
// one is installed. installWaiting returns the one it replaces; null puts the
// plain one back.
Waiting &waiting();
std::shared_ptr<Waiting> installWaiting(std::shared_ptr<Waiting> waiting);

// Shows a wait from its construction until it leaves the scope.
class WaitShown
{
public:
    WaitShown(Waiting &waiting, const QString &status) : m_waiting(waiting) { m_waiting.begin(status); }
    ~WaitShown() { m_waiting.end(); }
    WaitShown(const WaitShown &) = delete;
    WaitShown &operator=(const WaitShown &) = delete;

private:
    Waiting &m_waiting;
};

// How long opening a connection to the server on this thread waits for it, in
// seconds (PostgreSQL's connect_timeout): 5, or less while a ConnectWithin
// lives on this thread.
int connectTimeoutS();

// While it lives, opening a connection waits no longer than this many
// seconds (at least 1; PostgreSQL's client waits at least 2).
class ConnectWithin
{
public:
    explicit ConnectWithin(int seconds);
    ~ConnectWithin();
    ConnectWithin(const ConnectWithin &) = delete;
    ConnectWithin &operator=(const ConnectWithin &) = delete;

private:
    int m_previous;
};

} // namespace db

#include "core/db/boundtext.h"
#include "core/db/database.h"

#include <QMutex>
#include <QRegularExpression>
#include <atomic>

using namespace Qt::StringLiterals;

namespace db {

namespace {

std::atomic<TextWidthLookup> widthLookup{nullptr};

// The parameters of a statement that go to a column of limited width.
struct WidthChecks {
    QList<QPair<QString, int>> params;  // name, width
    QHash<QString, QString> columns;    // name, column
};

QMutex cacheMutex;
QHash<QString, WidthChecks> cache;

// The pieces of a list separated by commas outside parentheses and quotes.
QStringList topLevelItems(QStringView list)
{
    QStringList items;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')')
            --depth;
        else if (!quoted && depth == 0 && c == u',') {
            items << list.mid(start, i - start).trimmed().toString();
            start = i + 1;
        }
    }
    items << list.mid(start).trimmed().toString();
    return items;
}

// ":name" alone, or empty.
QString plainParameter(const QString &expression)
{
    static const QRegularExpression param(u"^:(\\w+)$"_s);
    const auto m = param.match(expression);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

WidthChecks widthChecksOf(const QString &statement)
{
    WidthChecks checks;
    const TextWidthLookup lookup = widthLookup.load();
    if (!lookup)
        return checks;
    QString table;
    checks.columns = writtenColumns(statement, &table);
    for (auto it = checks.columns.cbegin(); it != checks.columns.cend(); ++it) {
        const int width = lookup(table, it.value());
        if (width > 0)
            checks.params.append({it.key(), width});
    }
    return checks;
}

WidthChecks cachedWidthChecks(const QString &statement)
{
    QMutexLocker lock(&cacheMutex);
    auto it = cache.constFind(statement);
    if (it == cache.cend())
        it = cache.insert(statement, widthChecksOf(statement));
    return *it;
}

} // namespace

void setTextWidthLookup(TextWidthLookup lookup)
{
    widthLookup = lookup;
    QMutexLocker lock(&cacheMutex);
    cache.clear();
}

QHash<QString, QString> writtenColumns(const QString &statement, QString *table)
{
    static const QRegularExpression insert(
        u"^\\s*insert\\s+into\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*values\\s*\\((.*)\\)\\s*$"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression update(
        u"^\\s*update\\s+(\\w+)\\s+set\\s+(.*?)(?:\\s+where\\s.*)?$"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression assignment(u"^(\\w+)\\s*=\\s*(.*)$"_s, QRegularExpression::DotMatchesEverythingOption);
    QHash<QString, QString> columns;
    if (const auto m = insert.match(statement); m.hasMatch()) {
        *table = m.captured(1);
        const QStringList names = topLevelItems(m.capturedView(2));
        const QStringList values = topLevelItems(m.capturedView(3));
        for (qsizetype i = 0; i < qMin(names.size(), values.size()); ++i) {
            if (const QString param = plainParameter(values.at(i)); !param.isEmpty())
                columns.insert(param, names.at(i));
        }
    } else if (const auto u = update.match(statement); u.hasMatch()) {
        *table = u.captured(1);
        for (const QString &item : topLevelItems(u.capturedView(2))) {
            const auto a = assignment.match(item);
            if (const QString param = a.hasMatch() ? plainParameter(a.captured(2).trimmed()) : QString(); !param.isEmpty())
                columns.insert(param, a.captured(1));
        }
    }
    return columns;
}

void checkBoundTexts(const QString &statement, const QStringList &names, const QHash<QString, QVariant> &params)
{
    for (const QString &name : names) {
        const QVariant v = params.value(name);
        if (v.metaType().id() == QMetaType::QString && v.toString().contains(QChar(u'\0')))
            throw DbError(DbError::Kind::BadValue, nulMessage(), statement);
    }
    const WidthChecks checks = cachedWidthChecks(statement);
    for (const auto &[name, width] : checks.params) {
        const QVariant v = params.value(name);
        if (v.metaType().id() == QMetaType::QString && v.toString().toUcs4().size() > width)
            throw DbError(DbError::Kind::ValueTooLong, tooLongMessage(checks.columns.value(name), width), statement);
    }
}

QString nulMessage()
{
    return u"输入的内容含有不能保存的字符（NUL），请删除后再保存！"_s;
}

QString tooLongMessage(const QString &column, int width)
{
    return u"字段 %1：内容太长，最多 %2 个字符！"_s.arg(column).arg(width);
}

} // namespace db

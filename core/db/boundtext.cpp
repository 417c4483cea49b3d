#include "core/db/boundtext.h"
#include "core/db/database.h"
#include "core/db/namekey.h"

#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace db {

namespace {

std::atomic<TextWidthLookup> widthLookup{nullptr};

// The markers of a statement that go to a column of limited width, by their
// place among the statement's markers.
struct WidthChecks {
    QList<int> widths;     // 0: no limit
    QStringList columns;
};

QMutex cacheMutex;
NameHash<std::shared_ptr<const WidthChecks>> cache;  // by statement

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

WidthChecks widthChecksOf(const QString &statement, const QStringList &names)
{
    WidthChecks checks;
    const TextWidthLookup lookup = widthLookup.load();
    if (!lookup)
        return checks;
    QString table;
    const QHash<QString, QString> written = writtenColumns(statement, &table);
    for (const QString &name : names) {
        const QString column = written.value(name);
        checks.widths.append(column.isEmpty() ? 0 : lookup(table, column));
        checks.columns.append(column);
    }
    if (!std::any_of(checks.widths.cbegin(), checks.widths.cend(), [](int w) { return w > 0; }))
        return {};
    return checks;
}

// The statement's markers are the same each time it runs, so its checks
// are worked out once.
std::shared_ptr<const WidthChecks> cachedWidthChecks(const QString &statement, const QStringList &names)
{
    QMutexLocker lock(&cacheMutex);
    auto it = cache.constFind(statement);
    if (it == cache.cend())
        it = cache.insert(statement, std::make_shared<const WidthChecks>(widthChecksOf(statement, names)));
    return *it;
}

// The characters of a text as the database counts them: a surrogate pair is one.
qsizetype characterCount(const QString &text)
{
    qsizetype pairs = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            ++pairs;
            ++i;
        }
    }
    return text.size() - pairs;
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

void checkBoundTexts(const QString &statement, const QStringList &names, const QVariantList &values)
{
    const auto textAt = [&values](qsizetype i) -> const QString * {
        const QVariant &v = values.at(i);
        return v.metaType().id() == QMetaType::QString ? static_cast<const QString *>(v.constData()) : nullptr;
    };
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (const QString *text = textAt(i); text && text->contains(QChar(u'\0')))
            throw DbError(DbError::Kind::BadValue, nulMessage(), statement);
    }
    const std::shared_ptr<const WidthChecks> checks = cachedWidthChecks(statement, names);
    for (qsizetype i = 0; i < checks->widths.size() && i < values.size(); ++i) {
        const int width = checks->widths.at(i);
        const QString *text = width > 0 ? textAt(i) : nullptr;
        // A text no longer than the width in UTF-16 units is short enough.
        if (text && text->size() > width && characterCount(*text) > width)
            throw DbError(DbError::Kind::ValueTooLong, tooLongMessage(checks->columns.at(i), width), statement);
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

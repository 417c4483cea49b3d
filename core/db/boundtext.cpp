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

// Walks `text` from `from` on and calls `visit(i)` at each place outside
// quotes and outside parentheses (a parenthesis stands at the level of the
// text around it); stops at the first place `visit` accepts and answers it,
// or -1.
template <typename Visit>
qsizetype findAtTopLevel(QStringView text, qsizetype from, Visit visit)
{
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u')')
            --depth;
        if (depth == 0 && visit(i))
            return i;
        if (c == u'(')
            ++depth;
    }
    return -1;
}

// The pieces of a list separated by commas outside parentheses and quotes.
QStringList topLevelItems(QStringView list)
{
    QStringList items;
    qsizetype start = 0;
    findAtTopLevel(list, 0, [&](qsizetype i) {
        if (list[i] == u',') {
            items << list.mid(start, i - start).trimmed().toString();
            start = i + 1;
        }
        return false;
    });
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

namespace {

// The place of the parenthesis that closes the one at `open`, outside quotes;
// -1 when there is none.
qsizetype closingParenthesis(QStringView text, qsizetype open)
{
    return findAtTopLevel(text, open, [&text](qsizetype i) { return text[i] == u')'; });
}

// Where a keyword stands as a word of its own outside parentheses and quotes; -1 when it does not.
qsizetype topLevelKeyword(QStringView text, QStringView keyword)
{
    const auto isWordChar = [&text](qsizetype k) { return k >= 0 && k < text.size() && (text[k].isLetterOrNumber() || text[k] == u'_'); };
    return findAtTopLevel(text, 0, [&](qsizetype i) {
        return !isWordChar(i - 1) && text.mid(i).startsWith(keyword, Qt::CaseInsensitive) && !isWordChar(i + keyword.size());
    });
}

// Pairs each column with the value written to it, where the value is a plain parameter.
void pairUp(const QStringList &names, const QStringList &values, QHash<QString, QString> *columns)
{
    for (qsizetype i = 0; i < qMin(names.size(), values.size()); ++i) {
        if (const QString param = plainParameter(values.at(i)); !param.isEmpty())
            columns->insert(param, names.at(i));
    }
}

// "insert into t(a, b) ..." with its values as rows of values (one or more,
// with anything after them: "on conflict ...", "returning ...") or as the
// list of a select.
QHash<QString, QString> insertedColumns(QStringView statement, QString *table)
{
    static const QRegularExpression head(u"^\\s*insert\\s+into\\s+(\\w+)\\s*\\("_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression valuesOrSelect(u"^\\s*(values|select)\\b"_s, QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> columns;
    const auto m = head.match(statement);
    if (!m.hasMatch())
        return columns;
    const qsizetype namesEnd = closingParenthesis(statement, m.capturedEnd() - 1);
    if (namesEnd < 0)
        return columns;
    *table = m.captured(1);
    const QStringList names = topLevelItems(statement.mid(m.capturedEnd(), namesEnd - m.capturedEnd()));
    QStringView rest = statement.mid(namesEnd + 1);
    const auto kind = valuesOrSelect.match(rest);
    if (!kind.hasMatch())
        return columns;
    rest = rest.mid(kind.capturedEnd());
    if (kind.captured(1).compare(u"select"_s, Qt::CaseInsensitive) == 0) {
        const qsizetype from = topLevelKeyword(rest, u"from");
        pairUp(names, topLevelItems(from < 0 ? rest : rest.left(from)), &columns);
        return columns;
    }
    // values (...), (...) ...
    for (;;) {
        rest = rest.trimmed();
        if (!rest.startsWith(u'('))
            break;
        const qsizetype end = closingParenthesis(rest, 0);
        if (end < 0)
            break;
        pairUp(names, topLevelItems(rest.mid(1, end - 1)), &columns);
        rest = rest.mid(end + 1).trimmed();
        if (!rest.startsWith(u','))
            break;
        rest = rest.mid(1);
    }
    return columns;
}

// "update t set a= :a, b= :b where ..." (or "from", "returning" after the list).
QHash<QString, QString> updatedColumns(QStringView statement, QString *table)
{
    static const QRegularExpression head(u"^\\s*update\\s+(\\w+)\\s+set\\s"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignment(u"^(\\w+)\\s*=\\s*(.*)$"_s, QRegularExpression::DotMatchesEverythingOption);
    QHash<QString, QString> columns;
    const auto m = head.match(statement);
    if (!m.hasMatch())
        return columns;
    *table = m.captured(1);
    QStringView list = statement.mid(m.capturedEnd());
    static constexpr QStringView Tails[] = {u"where", u"from", u"returning"};
    for (const QStringView keyword : Tails) {
        if (const qsizetype at = topLevelKeyword(list, keyword); at >= 0)
            list = list.left(at);
    }
    for (const QString &item : topLevelItems(list)) {
        const auto a = assignment.match(item);
        if (const QString param = a.hasMatch() ? plainParameter(a.captured(2).trimmed()) : QString(); !param.isEmpty())
            columns.insert(param, a.captured(1));
    }
    return columns;
}

} // namespace

QHash<QString, QString> writtenColumns(const QString &statement, QString *table)
{
    QHash<QString, QString> columns = insertedColumns(statement, table);
    if (columns.isEmpty())
        columns = updatedColumns(statement, table);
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

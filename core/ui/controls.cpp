/*
 * Implements the shared control helpers: the read-only look for edits, hints for empty combo
 * boxes, and ReadPickList, which fills itself from a reader function and turns a database error
 * into its hint. read() is the one place its entries are replaced, and showPopup calls it again
 * only after a failed read.
 */
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"

#include <QAbstractItemModel>
#include <QSignalBlocker>

namespace core {

void showReadOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: #eef2f6; }"));
}

static void showHint(QComboBox *box, const QString &hint)
{
    box->setPlaceholderText(hint);
    if (QLineEdit *edit = box->lineEdit())
        edit->setPlaceholderText(hint);
}

void hintWhenEmpty(QComboBox *box, const QString &hint)
{
    // The hint is worked out again on every insert, removal or reset of the model, so it goes away
    // with the first entry and comes back when the list empties.
    const auto update = [box, hint] { showHint(box, box->count() == 0 ? hint : QString()); };
    update();
    QAbstractItemModel *entries = box->model();
    QObject::connect(entries, &QAbstractItemModel::rowsInserted, box, update);
    QObject::connect(entries, &QAbstractItemModel::rowsRemoved, box, update);
    QObject::connect(entries, &QAbstractItemModel::modelReset, box, update);
}

void ReadPickList::setReader(std::function<QStringList()> read, const QString &emptyHint)
{
    m_read = std::move(read);
    m_emptyHint = emptyHint;
}

bool ReadPickList::read()
{
    QStringList entries;
    try {
        // When the reader throws, entries stays empty, so the list is cleared and shows the error
        // in place of entries.
        entries = m_read();
        m_readError.clear();
    } catch (const db::DbError &e) {
        showDatabaseError(e);
        m_readError = e.message();
    }
    const QSignalBlocker block(this);
    clear();
    addItems(entries);
    // Before the index: a hint taken away chooses the first entry.
    showHint(this, readFailed() ? m_readError : count() == 0 ? m_emptyHint : QString());
    setCurrentIndex(-1);
    return !readFailed();
}

void ReadPickList::showPopup()
{
    // If the retry fails too, the popup stays closed and the new error becomes the hint.
    if (readFailed() && !read())
        return;
    QComboBox::showPopup();
}

} // namespace core

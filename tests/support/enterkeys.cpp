/*
 * Presses Enter in each top-level field of a window and reports what that set off. enterFaults
 * gathers the fields once, puts the focus in each and hands it to an EnterPresser. The presser
 * records button clicks through connections made when it is built, and answers any modal dialog
 * through a ModalAnswer that lasts for one press. It also reshows the window if it closed and
 * compares snapshot() before and after each key. Grids get a second press while a cell editor is
 * open, and faults collect in the presser across all presses.
 */
#include "tests/support/enterkeys.h"
#include "tests/support/modalhelper.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

namespace testsupport {

namespace {

// Widget kinds that count as a field; push buttons, frames and other widgets are never pressed in.
bool isField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QCheckBox *>(w)
        || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QCalendarWidget *>(w);
}

// A part of another field: a combo box's edit, a grid's editor, a calendar's table.
bool insideField(const QWidget *w, const QWidget *window)
{
    // Walks up from the parent and stops below the window, so the window itself never counts; for
    // a widget outside the window the walk goes to its top level.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (isField(p))
            return true;
    }
    return false;
}

QString nameOf(const QObject *o)
{
    // Falls back to the class name, so an unnamed line edit is reported as "QLineEdit".
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

bool takesEnter(const QWidget *field)
{
    return field->isVisible() && field->isEnabled() && field->focusPolicy() != Qt::NoFocus;
}

// The first cell of the grid's current row (of its first row) that can be edited.
QModelIndex editableCell(const QAbstractItemView *grid)
{
    const QAbstractItemModel *model = grid->model();
    // With no model or no rows there is nothing to edit, and an invalid index is returned.
    if (!model || model->rowCount() == 0)
        return {};
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        // Indexed with no parent, so in a tree only top-level rows are searched; the first column
        // flagged editable wins.
        const QModelIndex at = model->index(row, c);
        if (model->flags(at) & Qt::ItemIsEditable)
            return at;
    }
    return {};
}

class EnterPresser
{
public:
    EnterPresser(QWidget *window, const std::function<QStringList()> &snapshot) : m_window(window), m_snapshot(snapshot)
    {
        // Only buttons that exist now are watched; each click adds the button's name to m_clicked,
        // which press() clears before its key and reads after it.
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            QObject::connect(b, &QAbstractButton::clicked, &m_watcher, [this, b] { m_clicked << nameOf(b); });
    }

    // Enter in the widget that has the focus once the field took it.
    void press(QWidget *field, const QString &where)
    {
        // Taken before the key, so a change made by Enter shows up as an inequality once the
        // commit has been processed.
        const QStringList before = m_snapshot();
        m_clicked.clear();
        QStringList opened;
        {
            // At most one dialog is answered per press: the answer stops polling after its first
            // modal widget, and its scope ends with this block, so it answers no dialog of a later
            // field.
            ModalAnswer closeIt([&opened](QWidget *modal) {
                opened << nameOf(modal);
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            });
            QWidget *target = QApplication::focusWidget();
            // The focus is kept when it is the field or inside it, such as a combo box's line
            // edit; otherwise the key goes to the field itself.
            if (!target || (target != field && !field->isAncestorOf(target)))
                target = field;
            QTest::keyClick(target, Qt::Key_Return);
            QCoreApplication::processEvents();  // an editor's queued commit
        }
        for (const QString &b : std::as_const(m_clicked))
            m_faults << QStringLiteral("Enter in %1 clicked %2").arg(where, b);
        for (const QString &o : std::as_const(opened))
            m_faults << QStringLiteral("Enter in %1 opened %2").arg(where, o);
        // Reshown so the remaining fields can still take the focus and Enter.
        if (!m_window->isVisible()) {
            m_faults << QStringLiteral("Enter in %1 closed the window").arg(where);
            show();
        }
        if (m_snapshot() != before)
            m_faults << QStringLiteral("Enter in %1 changed the database").arg(where);
    }

    void show()
    {
        m_window->show();
        m_window->activateWindow();
        QApplication::setActiveWindow(m_window);
        (void)QTest::qWaitForWindowActive(m_window);
    }

    QStringList faults() const { return m_faults; }

private:
    QWidget *m_window;
    // Held by reference, so the caller's function must outlive the presser, as enterFaults' own
    // parameter does.
    const std::function<QStringList()> &m_snapshot;
    QObject m_watcher;  // ends the button connections with the presser
    QStringList m_clicked;
    QStringList m_faults;
};

} // namespace

QStringList enterFaults(QWidget *window, const std::function<QStringList()> &snapshot, const QStringList &asked)
{
    EnterPresser presser(window, snapshot);
    // Shown without modality, so that a dialog it opens is told from it.
    window->hide();
    // Modality is set while hidden, since Qt applies a change of modality only when the window is
    // shown again.
    window->setWindowModality(Qt::NonModal);
    presser.show();
    QList<QWidget *> fields;
    // Collected once before any press, keeping only top-level fields not named in asked; a widget
    // that an Enter creates is not added.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (isField(w) && !insideField(w, window) && !asked.contains(w->objectName()))
            fields << w;
    }
    for (QWidget *field : std::as_const(fields)) {
        if (!takesEnter(field))  // hidden by what an earlier Enter did, or never shown
            continue;
        auto *grid = qobject_cast<QAbstractItemView *>(field);
        // A grid with rows but no current index gets cell (0,0), so Enter has a row to act on.
        if (grid && !grid->currentIndex().isValid() && grid->model() && grid->model()->rowCount() > 0)
            grid->setCurrentIndex(grid->model()->index(0, 0));
        field->setFocus();
        // Lets the focus change arrive before the key is sent.
        QCoreApplication::processEvents();
        presser.press(field, nameOf(field));
        // Only a grid that can still take Enter after its first press gets the edit pass.
        if (!grid || !takesEnter(grid))
            continue;
        // Enter that ends an edit of a cell.
        const QModelIndex cell = editableCell(grid);
        if (!cell.isValid())
            continue;
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QCoreApplication::processEvents();
        const QWidget *editor = QApplication::focusWidget();
        // The second press happens only when an editor inside the grid took the focus; press()
        // then sends Enter to that editor, because the grid is its ancestor.
        if (editor && editor != grid && grid->isAncestorOf(editor))
            presser.press(grid, nameOf(grid) + QStringLiteral(" ending an edit"));
    }
    return presser.faults();
}

} // namespace testsupport

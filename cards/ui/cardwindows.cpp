/*
 * Registers each card window's factory under its component name and supplies pieces the card
 * windows share: a modal text prompt, a message-then-focus answer, and CardFormLayout. While a
 * window is being built, CardFormLayout collects labels and fields into a grid and buttons into a
 * row. Fields made by edit and amount are only created on the form; place and placeAlone put them
 * in the grid. Only finish puts the grid and the buttons on the form, so it comes after all
 * placing.
 */
#include "cards/ui/cardwindows.h"
#include "core/ui/controls.h"
#include "cards/ui/blxk.h"
#include "cards/ui/cardquerywindows.h"
#include "cards/ui/dgdwfm.h"
#include "cards/ui/fyxhcx.h"
#include "cards/ui/losswindows.h"
#include "cards/ui/pointswindows.h"
#include "core/context.h"
#include "cards/ui/czpzb.h"
#include "cards/ui/klx.h"
#include "core/ui/windowregistry.h"

#include "core/ui/numberedit.h"
#include "core/ui/numerickeyfilter.h"
#include "core/ui/widgetparts.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace cards {

void registerCardWindows()
{
    // Each factory returns a new window every time it is called.
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    registry.registerWindow(QStringLiteral("TFormklx"), [] { return new TFormklx; });
    registry.registerWindow(QStringLiteral("TFormblxk"), [] { return new TFormblxk; });
    registry.registerWindow(QStringLiteral("TFormczpzb"), [] { return new TFormczpzb; });
    registry.registerWindow(QStringLiteral("TFormgsk"), [] { return new TFormgsk; });
    registry.registerWindow(QStringLiteral("TFormgsqx"), [] { return new TFormgsqx; });
    registry.registerWindow(QStringLiteral("TFormgsbb"), [] { return new TFormgsbb; });
    registry.registerWindow(QStringLiteral("Tdgdwfm"), [] { return new Tdgdwfm; });
    registry.registerWindow(QStringLiteral("Tdgdwfmtk"), [] { return new Tdgdwfmtk; });
    registry.registerWindow(QStringLiteral("TFormfkcx"), [] { return new TFormfkcx; });
    registry.registerWindow(QStringLiteral("TFormczcx"), [] { return new TFormczcx; });
    registry.registerWindow(QStringLiteral("TFormtkcx"), [] { return new TFormtkcx; });
    registry.registerWindow(QStringLiteral("TFormgscx"), [] { return new TFormgscx; });
    registry.registerWindow(QStringLiteral("TFormbkcx"), [] { return new TFormbkcx; });
    registry.registerWindow(QStringLiteral("TFormyecx"), [] { return new TFormyecx; });
    registry.registerWindow(QStringLiteral("TFormsrcx"), [] { return new TFormsrcx; });
    registry.registerWindow(QStringLiteral("TFormjfdh"), [] { return new TFormjfdh; });
    registry.registerWindow(QStringLiteral("TFormjfdhcx"), [] { return new TFormjfdhcx; });
    registry.registerWindow(QStringLiteral("TFormjfsc"), [] { return new TFormjfsc; });
    registry.registerWindow(QStringLiteral("TFormfyxhcx"), [] { return new TFormfyxhcx; });
}

QString askText(QWidget *parent, const QString &title, const QString &prompt)
{
    QInputDialog box(parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(QString());
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    // An accepted empty text also returns empty; callers treat it like a cancel.
    if (box.exec() != QDialog::Accepted)
        return {};
    return box.textValue();
}

void answer(const QString &text, const Answer &how)
{
    // An empty title chooses the plain box; otherwise the title and icon are used.
    if (how.title.isEmpty())
        core::showPlain(text);
    else
        core::showMessage(how.title, text, how.icon);
    // A number field has its text selected for retyping; any other widget just gets the focus;
    // with no focus widget, the focus stays where it is.
    if (auto *number = qobject_cast<NumberEdit *>(how.focus))
        number->focusToRetype();
    else if (how.focus)
        how.focus->setFocus();
}

// ---------------------------------------------------------------------------

CardFormLayout::CardFormLayout(QWidget *form, const QString &panelTitle)
    : m_form(form), m_title(panelTitle), m_grid(new QGridLayout), m_buttons(new QHBoxLayout)
{
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(12);
    // Columns 1 and 3 are the field columns of the two pairs; stretching only them keeps the label
    // columns 0 and 2 at their natural width.
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(3, 1);
    // With the stretch finish adds at the end, this leading stretch centres the buttons.
    m_buttons->addStretch();
}

QLineEdit *CardFormLayout::edit(const QString &name, int maxLength, bool numeric, bool readOnly)
{
    auto *e = new QLineEdit(m_form);
    e->setObjectName(name);
    e->setMinimumWidth(180);
    e->setReadOnly(readOnly);
    // A length of 0 or less leaves the editor's default limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (numeric) {
        FilterNumericKey::installOn(e, true);
    }
    return e;
}

NumberEdit *CardFormLayout::amount(const QString &name, const QString &refusal)
{
    auto *e = new NumberEdit(m_form, true);
    e->setObjectName(name);
    e->setMinimumWidth(180);
    e->setRefusalMessage(refusal);
    return e;
}

// The label goes in column pair × 2 and the field in the next column, so pair 1 uses columns 2 and
// 3. The overload below adds only the label when fieldRow is null; the field is added here.
QLabel *CardFormLayout::place(int row, int pair, const char *labelName, const QString &text, QWidget *field)
{
    QLabel *l = place(row, pair, labelName, text, field, nullptr);
    m_grid->addWidget(field, row, pair * 2 + 1);
    return l;
}

// For a field column that holds a row layout, such as the card number with its button; the buddy
// receives the focus through the label.
QLabel *CardFormLayout::place(int row, int pair, const char *labelName, const QString &text, QWidget *buddy,
                              QHBoxLayout *fieldRow)
{
    auto *l = new QLabel(text, m_form);
    l->setObjectName(QLatin1String(labelName));
    l->setBuddy(buddy);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grid->addWidget(l, row, pair * 2);
    if (fieldRow)
        m_grid->addLayout(fieldRow, row, pair * 2 + 1);
    return l;
}

void CardFormLayout::placeAlone(int row, QWidget *widget)
{
    // Column 1 is the field column of the left pair.
    m_grid->addWidget(widget, row, 1);
}

QPushButton *CardFormLayout::button(const char *name, const QString &text)
{
    QPushButton *b = core::control<QPushButton>(m_form, QLatin1String(name), text);
    b->setMinimumSize(96, 34);
    m_buttons->addWidget(b);
    return b;
}

// The menu is parented to the form and pops up where the form was right-clicked, mapped to screen
// coordinates. The connection uses the menu as context, so it ends when the menu is destroyed.
QAction *CardFormLayout::reprintMenu(QMenu **menu)
{
    *menu = new QMenu(m_form);
    (*menu)->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *reprint = (*menu)->addAction(QStringLiteral("重打凭证"));
    reprint->setObjectName(QStringLiteral("N1"));
    m_form->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_form, &QWidget::customContextMenuRequested, *menu,
                     [form = m_form, popup = *menu](const QPoint &pos) { popup->popup(form->mapToGlobal(pos)); });
    return reprint;
}

void CardFormLayout::finish(int width, int height)
{
    m_buttons->addStretch();
    auto *panel = new QGroupBox(m_title, m_form);
    panel->setObjectName(QStringLiteral("GroupBox1"));
    // The group box takes over the grid; the trailing stretch keeps the panel and buttons at the
    // top of a taller form.
    panel->setLayout(m_grid);
    auto *layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(panel);
    layout->addLayout(m_buttons);
    layout->addStretch();
    m_form->resize(width, height);
}

} // namespace cards

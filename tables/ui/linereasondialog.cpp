#include "linereasondialog.h"
#include "context.h"
#include "dbguard.h"
#include "dbhouse.h"
#include "orderlines.h"
#include "orderreads.h"
#include "widgetparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LineReasonDialog::LineReasonDialog(const QString &fjh, qint64 lineIid, const QString &kind,
                                   const QString &objectName, const QString &caption, const QString &nameLabel,
                                   const QString &reasonLabel, QWidget *parent)
    : QDialog(parent), m_kind(kind)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto edit = [this](const QString &name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMinimumWidth(240);
        e->setReadOnly(readOnly);
        if (readOnly)
            e->setStyleSheet(u"QLineEdit { background: #eef2f6; }"_s);
        return e;
    };
    Edit1 = edit(u"Edit1"_s, true);
    Edit2 = edit(u"Edit2"_s, true);
    Edit3 = edit(u"Edit3"_s, true);
    Edit4 = edit(u"Edit4"_s, true);
    Edit5 = edit(u"Edit5"_s, true);
    Edit4->hide();
    Edit5->hide();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(240);

    m_form = new QGridLayout;
    m_form->setHorizontalSpacing(10);
    m_form->setVerticalSpacing(10);
    const QString labels[] = {nameLabel, u"单价"_s, u"数量"_s, reasonLabel};
    QWidget *fields[] = {Edit1, Edit2, Edit3, ComboBox1};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(labels[i], this);
        l->setObjectName(u"Label%1"_s.arg(i + 1));
        l->setBuddy(fields[i]);
        m_form->addWidget(l, i, 0, Qt::AlignRight);
        m_form->addWidget(fields[i], i, 1);
    }

    spSkinButton1 = core::newButton(u"spSkinButton1"_s, u"确定"_s, this);
    spSkinButton2 = core::newButton(u"spSkinButton2"_s, u"返回"_s, this);
    for (QPushButton *b : {spSkinButton1, spSkinButton2})
        b->setMinimumSize(96, 34);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spSkinButton1);
    buttons->addSpacing(16);
    buttons->addWidget(spSkinButton2);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(16);
    layout->addLayout(m_form);
    layout->addLayout(buttons);

    connect(spSkinButton1, &QPushButton::clicked, this, &LineReasonDialog::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &LineReasonDialog::spSkinButton2Click);

    // The line as the order entry passes it.
    Edit4->setText(fjh);
    Edit5->setText(QString::number(lineIid));
    core::guarded([&] {
        if (const auto line = tables::readOrderLine(dbhouse().adoacccon, fjh, lineIid)) {
            Edit1->setText(line->xmmc);
            Edit2->setText(line->price.toPlainString());
            Edit3->setText(QString::number(line->sl, 'g', 12));
            m_lineBill = line->reallsh;
        }
    });
}

QString LineReasonDialog::tableNumber() const
{
    return Edit4->text();
}

qint64 LineReasonDialog::lineIid() const
{
    return Edit5->text().toLongLong();
}

void LineReasonDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void LineReasonDialog::FormShow()
{
    ComboBox1->clear();
    ComboBox1->setEditText(QString());
    core::guarded([&] {
        ComboBox1->addItems(tables::OrderLines(dbhouse().adoacccon, vars().CurrentOperator).reasons(m_kind));
    });
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    Edit3->setFocus();
    Edit3->selectAll();
}

bool LineReasonDialog::answer(int outcome, const QString &success)
{
    const auto o = tables::OrderOutcome(outcome);
    if (o == tables::OrderOutcome::Done) {
        core::showPlain(success);
        accept();
        return true;
    }
    const QString text = tables::OrderLines::messageFor(o, Edit1->text());
    if (!text.isEmpty())
        core::showPlain(text);
    switch (o) {
    case tables::OrderOutcome::ReturnQuantityEmpty:
    case tables::OrderOutcome::ReturnQuantityOutOfRange:
    case tables::OrderOutcome::QuantityInvalid:
        Edit3->setFocus();
        Edit3->selectAll();
        break;
    case tables::OrderOutcome::Failed:
        break;  // the dialog stays; nothing was written
    default:
        reject();  // the line or the table cannot take this change any more
        break;
    }
    return false;
}

void LineReasonDialog::spSkinButton2Click()
{
    reject();
}

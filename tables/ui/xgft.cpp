/*
 * The modify-table dialog built on TableFieldsDialog: the first field is fixed, fill loads the
 * type list and the fields and keeps the state that was read, and a save hands the edited fields
 * together with that read state to tables::TableSetup::modify. A refused outcome is explained
 * through refuse; a table changed meanwhile or no longer there closes the dialog as rejected,
 * while other refusals keep it open for correction. The 保存 button and BitBtn1 run the same save.
 */
#include "tables/ui/xgft.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/widgetparts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormxgft::TFormxgft(QWidget *parent)
    : TableFieldsDialog(QStringLiteral("Formxgft"), QStringLiteral("修改信息"), parent)
{
    // Edit1 is read-only, and the grey background shows that it cannot be typed into.
    Edit1->setReadOnly(true);
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: #eef2f6; }"));
    spSkinButton2 = core::control<QPushButton>(this, QStringLiteral("spSkinButton2"), QStringLiteral("保存"));
    spSkinButton3 = core::control<QPushButton>(this, QStringLiteral("spSkinButton3"), QStringLiteral("返回"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {spSkinButton2, spSkinButton3}) {
        b->setMinimumSize(90, 32);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(14);
    layout->addLayout(fieldsLayout());
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormxgft::BitBtn1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormxgft::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormxgft::spSkinButton3Click);
    core::centreOnScreen(this);
}

void TFormxgft::fill(const tables::TableFields &f)
{
    loadTypes();
    setFields(f);
    // The state as read is kept apart from the chosen one, because modify is given both.
    m_readState = f.state;
}

void TFormxgft::BitBtn1Click()
{
    tables::SetupOutcome outcome;
    // When the guarded call does not succeed, the method returns with the dialog still open and
    // the fields as typed.
    if (!core::guarded([&] {
        outcome = tables::TableSetup(dbhouse().adoacccon).modify(fields(), m_readState);
    }))
        return;
    if (outcome != tables::SetupOutcome::Saved) {
        refuse(outcome);
        // Only these two outcomes close the dialog, because what it holds no longer matches a
        // table; other refusals leave it open so the fields can be corrected.
        if (outcome == tables::SetupOutcome::ChangedMeanwhile || outcome == tables::SetupOutcome::NoSuchTable)
            reject();
        return;
    }
    core::showPlain(QStringLiteral("修改成功！"));
    accept();
}

void TFormxgft::spSkinButton2Click()
{
    BitBtn1Click();
}

void TFormxgft::spSkinButton3Click()
{
    reject();
}

/*
 * Builds the two layouts the small table dialogs share: a row that centres its buttons, and a
 * two-column grid that puts labels beside their fields. Each call returns a new layout with no
 * parent widget for the caller to install.
 */
#include "tables/ui/dialogparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tables {

QHBoxLayout *centredButtons(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    // Gaps go only between buttons, so three buttons get two 16-pixel gaps, with the stretches on
    // either side keeping the group centred.
    for (int i = 0; i < buttons.size(); ++i) {
        if (i > 0)
            row->addSpacing(16);
        buttons[i]->setMinimumSize(96, 34);
        row->addWidget(buttons[i]);
    }
    row->addStretch();
    return row;
}

QGridLayout *labelledRows(QWidget *parent, const QList<QString> &labels, const QList<QWidget *> &fields)
{
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    // The loop runs over the fields. labels.value(i) is an empty string past the end of labels, so
    // extra fields stand alone in column 1.
    for (int i = 0; i < fields.size(); ++i) {
        if (!labels.value(i).isEmpty()) {
            auto *label = new QLabel(labels[i], parent);
            // Names count from 1, so the first row's label is "Label1".
            label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
            label->setBuddy(fields[i]);
            form->addWidget(label, i, 0, Qt::AlignRight);
        }
        form->addWidget(fields[i], i, 1);
    }
    return form;
}

} // namespace tables

#include "core/ui/controls.h"

#include <QAbstractItemModel>

namespace core {

void showReadOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: #eef2f6; }"));
}

void hintWhenEmpty(QComboBox *box, const QString &hint)
{
    const auto update = [box, hint] {
        const QString shown = box->count() == 0 ? hint : QString();
        box->setPlaceholderText(shown);
        if (QLineEdit *edit = box->lineEdit())
            edit->setPlaceholderText(shown);
    };
    update();
    QAbstractItemModel *entries = box->model();
    QObject::connect(entries, &QAbstractItemModel::rowsInserted, box, update);
    QObject::connect(entries, &QAbstractItemModel::rowsRemoved, box, update);
    QObject::connect(entries, &QAbstractItemModel::modelReset, box, update);
}

} // namespace core

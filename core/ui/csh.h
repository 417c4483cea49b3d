#pragma once
// The initialisation window: empties the ticked groups of tables, the
// consumption data up to and including a cut-off day.

#include "core/initialisation.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormcsh : public QWidget
{
    Q_OBJECT
public:
    explicit TFormcsh(QWidget *parent = nullptr);

    // The box of a group.
    QCheckBox *groupBox(core::DatabaseInitialisation::Group group) const { return m_boxes.value(int(group)); }

    QLineEdit *Edit1;
    QPushButton *BitBtn3;
    QRadioButton *rb3;
    QRadioButton *rb1;
    QRadioButton *rb2;

public slots:
    void FormShow();
    void BitBtn3Click();
    void runButtonClick();
    void closeButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    core::DatabaseInitialisation m_init;
    QHash<int, QCheckBox *> m_boxes;
};

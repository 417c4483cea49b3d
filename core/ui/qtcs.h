#pragma once
// The other-parameters window: the five name lists, the meal-period times,
// the bill header and left margin, the hour rule of private rooms, the
// manual-discount password, the stock mode and the table-cancel password.
// Stored passwords are never shown: the password boxes start empty and take
// a new password.

#include "core/otherparams.h"
#include "core/ui/numberedit.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class TFormqtcs : public QWidget
{
    Q_OBJECT
public:
    explicit TFormqtcs(QWidget *parent = nullptr);

    QComboBox *cb1;
    QComboBox *cb2;
    QComboBox *cb3;
    QComboBox *cb4;
    QComboBox *cb7;
    QComboBox *cb5;
    QLineEdit *esj1;
    QLineEdit *esj2;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    NumberEdit *Edit7;
    NumberEdit *Edit3;
    NumberEdit *Edit4;
    QLineEdit *Edit5;
    QRadioButton *rb1;
    QRadioButton *rb2;
    QLineEdit *Edit6;

public slots:
    void FormShow();
    void saveListClick(int list);
    void deleteListClick(int list);
    void cb5Change();
    void saveCcClick();
    void savePrintClick();
    void saveHoursClick();
    void saveDiscountPasswordClick();
    void saveStockModeClick();
    void saveCancelPasswordClick();
    void closeButtonClick();

private:
    // One builder per group of controls, in the order the window shows them.
    QVBoxLayout *buildNameLists();
    QGroupBox *buildMealGroup();
    QGroupBox *buildPrintGroup();
    QGroupBox *buildHoursGroup();
    QGroupBox *buildDiscountGroup();
    QGroupBox *buildStockGroup();
    QGroupBox *buildCancelGroup();

    void reloadList(int list);
    void report(const core::OtherParams::Result &result);

    core::OtherParams m_params;
    QList<QComboBox *> m_listBoxes;
};

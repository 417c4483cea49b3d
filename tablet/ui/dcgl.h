#pragma once
// The ordering window "点菜窗口": the menu as a grid of pictures filtered by
// sub-category, the selected dish large with its price, and the table's lines
// with their total. Everything is written to the local file.

#include "core/db/query.h"
#include "core/ui/numberedit.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
namespace core {
class QueryModel;
}
class ThumbnailView;

namespace tablet {

class TFormdcgl : public QWidget
{
    Q_OBJECT
public:
    TFormdcgl(db::Database &local, QWidget *parent = nullptr);

    db::Query qdcbd;  // the lines of the table being ordered

public slots:
    void ComboBox1Change();
    void ImageEnMView1ImageSelect(int index);
    void spSkinSpeedButton1Click();
    void spSkinSpeedButton3Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void DBGrid1CellClick();
    void spSkinSpeedButton2Click();

private:
    void FormShow();
    void reopenLines();
    void setMark(bool ordered);
    void clearSelection();

    db::Database &m_local;
    QPushButton *spSkinSpeedButton2, *spSkinSpeedButton1, *spSkinSpeedButton3, *BitBtn1, *BitBtn2;
    QComboBox *ComboBox1;
    NumberEdit *Edit1;  // quantity
    QLineEdit *Edit2, *Edit3;
    QLabel *Label3;
    QGroupBox *gb1;
    QTableView *DBGrid1;
    core::QueryModel *m_linesModel;
    QLabel *ImageEnView1;
    QLabel *m_dishName;
    QLabel *m_table;
    ThumbnailView *ImageEnMView1;
    QStandardItemModel *m_dishes;
    QImage m_picture;
};

} // namespace tablet

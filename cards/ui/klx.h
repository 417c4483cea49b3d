#pragma once
// The card-types window "会员类型设置": the rows of fyklxb in a grid edited in
// place. A changed row is saved by "保存", by ticking a check box, or when the
// cursor leaves the row; the data module's posting rule checks new rows.

#include "core/ui/childwindow.h"
#include "cards/cardtypes.h"

#include <QAbstractTableModel>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace cards {

// The grid's rows: column 0 the hidden iid, then the name, points rate,
// discount, password flag and stored-value flag. Boolean cells show check
// boxes and are toggled by the window, not edited.
class CardTypeModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int BooleanColumnFirst = 4;

    explicit CardTypeModel(CardTypeEditor &editor, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static QString fieldOf(int column);
    static bool isBoolean(int column) { return column >= BooleanColumnFirst; }
    void reload();

signals:
    // A row was saved or refused while a cell was set.
    void saved(cards::CardTypeSave result);

private:
    CardTypeEditor &m_editor;
};

} // namespace cards

class TFormklx : public core::ShownOnce<QWidget>
{
    Q_OBJECT
public:
    explicit TFormklx(QWidget *parent = nullptr);

    QLabel *Label1;
    QTableView *DBGrid1;
    QPushButton *spSkinButton1;  // 新增
    QPushButton *spSkinButton2;  // 删除
    QPushButton *spSkinButton3;  // 保存
    QPushButton *spSkinButton5;  // 返回

    cards::CardTypeEditor &editor() { return m_editor; }

public slots:
    void spSkinButton1Click();
    void spSkinButton2Click();
    void spSkinButton3Click();
    void spSkinButton5Click();
    void DBGrid1CellClick(const QModelIndex &index);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow() override;
    void DBGrid1KeyPress();
    void toggle(const QModelIndex &index);
    void report(cards::CardTypeSave result);
    void goTo(int row, int column);
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);

    cards::CardTypeEditor m_editor;
    cards::CardTypeModel *m_model;
    bool m_moving = false;
};

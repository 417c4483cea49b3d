/*
 * The list window over every charge item. It loads sfxmb, ordered by iid, into the qsfxmr dataset,
 * opens the new and modify dialogs, deletes items by name through ItemRecords, previews the stored
 * picture and exports the grid. A grid click stores the row's iid in vars().SelectedRowIid, and
 * after the modify dialog the list reloads and selects that iid again. A picture is first written
 * to a preview file by ItemPictures, and the modify dialog and the preview window open that file.
 */
#include "tables/items/sfxmr.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/formylan.h"
#include "core/ui/gridexport.h"
#include "tables/items/itemdialog.h"
#include "tables/items/itempictures.h"
#include "tables/items/itemrecords.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

db::Query &qsfxmr()
{
    return dbhouse().dataset(QStringLiteral("qsfxmr"));
}

} // namespace

TFormsfxmr::TFormsfxmr(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(QStringLiteral("Formsfxmr"));
    setWindowTitle(QStringLiteral("收费项目信息"));

    spSkinButton2 = core::control<QPushButton>(this, QStringLiteral("spSkinButton2"), QStringLiteral("新增"), core::ListButton);
    spSkinButton6 = core::control<QPushButton>(this, QStringLiteral("spSkinButton6"), QStringLiteral("修改"), core::ListButton);
    spSkinButton1 = core::control<QPushButton>(this, QStringLiteral("spSkinButton1"), QStringLiteral("删除"), core::ListButton);
    spSkinButton5 = core::control<QPushButton>(this, QStringLiteral("spSkinButton5"), QStringLiteral("菜品图片"), core::ListButton);
    spSkinButton3 = core::control<QPushButton>(this, QStringLiteral("spSkinButton3"), QStringLiteral("导出Excel"), core::ListButton);
    spSkinButton4 = core::control<QPushButton>(this, QStringLiteral("spSkinButton4"), QStringLiteral("返回"), core::ListButton);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {spSkinButton2, spSkinButton6, spSkinButton1, spSkinButton5, spSkinButton3, spSkinButton4})
        buttons->addWidget(b);
    buttons->addStretch();
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormsfxmr::spSkinButton2Click);
    connect(spSkinButton6, &QPushButton::clicked, this, &TFormsfxmr::spSkinButton6Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormsfxmr::spSkinButton1Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormsfxmr::spSkinButton5Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormsfxmr::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormsfxmr::spSkinButton4Click);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = core::setUpListGrid(DBGrid1, qsfxmr(), tables::itemListColumns(false, true));
    connect(DBGrid1, &QTableView::clicked, this, &TFormsfxmr::DBGrid1CellClick);

    Image1 = new TPictureView(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
    resize(1000, 600);
}

void TFormsfxmr::FormShow()
{
    reload();
}

// On a database error the dataset is closed, so hasRows turns false and the buttons do nothing.
// With iid 0, row 0 is selected. Otherwise the row with that iid is selected, or row 0 if no row
// matches; for example, iid 57 on the third row selects row 2.
void TFormsfxmr::reload(qint64 iid)
{
    db::Query &q = qsfxmr();
    const bool ok = tables::guarded([&] {
        q.setSql(QStringLiteral("select * from sfxmb order by iid "));
        q.open();
    });
    if (!ok)
        q.close();
    m_model->reload();
    if (!hasRows())
        return;
    int row = 0;
    if (iid != 0) {
        for (int r = 0; r < q.recordCount(); ++r) {
            if (db::Query::integerOf(q.valueAt(r, QStringLiteral("iid"))) == iid)
                row = r;
        }
    }
    DBGrid1->selectRow(row);
}

bool TFormsfxmr::hasRows() const
{
    return qsfxmr().isOpen() && !qsfxmr().isEmpty();
}

// Returns -1 only when there are no rows. If there are rows but no current cell, row 0 is used, so
// the buttons act on the first item.
int TFormsfxmr::currentRow() const
{
    if (!hasRows())
        return -1;
    const int row = DBGrid1->currentIndex().row();
    return row < 0 ? 0 : row;
}

// The iid is kept in the shared vars so that spSkinButton6Click can reselect this item after the
// modify dialog.
void TFormsfxmr::DBGrid1CellClick(const QModelIndex &index)
{
    if (hasRows() && index.isValid())
        vars().SelectedRowIid = db::Query::integerOf(qsfxmr().valueAt(index.row(), QStringLiteral("iid")));
}

void TFormsfxmr::spSkinButton2Click()
{
    TFormxzsfxm dialog(this);
    // The connection lasts while exec runs, so the list reloads each time the dialog emits
    // itemSaved, while the dialog is still open.
    connect(&dialog, &TItemDialog::itemSaved, this, [this] { reload(); });
    dialog.exec();
}

// Returns true only when the item has a picture and writing the preview file succeeded. Image1
// gets an empty image otherwise, so it never keeps the picture of an earlier item.
bool TFormsfxmr::writePreview()
{
    const QString name = db::Query::textOf(qsfxmr().valueAt(currentRow(), QStringLiteral("xmmc")));
    QImage picture;
    bool written = false;
    tables::guarded([&] {
        tables::ItemPictures pictures(dbhouse().adoacccon);
        picture = pictures.load(name);
        written = !picture.isNull() && pictures.writePreview(name);
    });
    Image1->setPicture(written ? picture : QImage());
    return written;
}

void TFormsfxmr::spSkinButton6Click()
{
    if (!hasRows())
        return;
    const bool picture = writePreview();
    TFormxgsfxm dialog(this);
    connect(&dialog, &TItemDialog::itemSaved, this, [this] { reload(); });
    // Without a preview written by this call, an empty file name is passed, so the dialog is never
    // pointed at a file this call did not write.
    dialog.showItem(qsfxmr(), currentRow(), picture ? tables::ItemPictures::previewFileName() : QString());
    dialog.exec();
    reload(vars().SelectedRowIid);
}

void TFormsfxmr::spSkinButton1Click()
{
    if (!hasRows())
        return;
    const QString name = db::Query::textOf(qsfxmr().valueAt(currentRow(), QStringLiteral("xmmc")));
    if (!core::askYesNo(QStringLiteral("您确定要删除项目名称为：") + name + QStringLiteral("记录吗？")))
        return;
    // A temporary ItemRecords over the data module does the delete, in one transaction. The list
    // reloads even when guarded reports an error.
    tables::guarded([&] { tables::ItemRecords(dbhouse()).removeByName(name); });
    reload();
}

void TFormsfxmr::spSkinButton5Click()
{
    if (!hasRows())
        return;
    // If there is no stored picture or the write failed, no preview window opens and no message is
    // shown.
    if (!writePreview())
        return;
    TFormylan preview(this, tables::ItemPictures::previewFileName());
    preview.exec();
}

void TFormsfxmr::spSkinButton3Click()
{
    if (hasRows())
        core::ExportGridToExcel(DBGrid1);
}

void TFormsfxmr::spSkinButton4Click()
{
    close();
}

// Closing the dataset before reloading the model leaves the grid empty until the next FormShow
// loads it again.
void TFormsfxmr::closeEvent(QCloseEvent *event)
{
    qsfxmr().close();
    m_model->reload();
    event->accept();
}

/*
 * The ordering window for the table in vars().CurrentTableNo. The category combo fills the dish
 * thumbnails from the local database. Clicking a thumbnail loads that dish's price, remark and
 * large picture and records it in vars().SelectedDish and SelectedDishIndex, and the order and
 * delete buttons pass that dish to TabletOrders. After each change the ordered lines in qdcbd are
 * reread, the group title shows the total, and the thumbnail at SelectedDishIndex gets or loses
 * its ordered caption. FormShow runs from the constructor, so the table's number and name must be
 * in vars() before the window is built.
 */
#include "tablet/ui/dcgl.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/ui/gridmodels.h"
#include "tablet/tabletorders.h"
#include "platform/thumbnails/thumbnailview.h"
#include "tablet/ui/touchparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace tablet {

namespace {

// The big picture, scaled to fit its label whenever the label changes size.
class PictureLabel : public QLabel
{
public:
    explicit PictureLabel(QWidget *parent) : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setMinimumSize(240, 200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setPicture(const QImage &image)
    {
        m_image = image;
        rescale();
    }

protected:
    // The base class handles the resize first, so size() is already the new size when rescale
    // runs.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        rescale();
    }

private:
    // A null image shows the placeholder text instead. Otherwise the image is scaled into the
    // label less 24 pixels each way, keeping its proportions: in a 400x300 label, an 800x400 image
    // fits 376x276 and becomes 376x188.
    void rescale()
    {
        if (m_image.isNull()) {
            clear();
            setText(u"请在右边选择菜品"_s);
            return;
        }
        setPixmap(QPixmap::fromImage(m_image.scaled(size() - QSize(24, 24), Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation)));
    }
    QImage m_image;
};

} // namespace

TFormdcgl::TFormdcgl(db::Database &local, QWidget *parent) : QWidget(parent), qdcbd(local), m_local(local)
{
    setObjectName(u"Formdcgl"_s);
    setWindowTitle(u"点菜窗口"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    spSkinSpeedButton2 = core::control<QPushButton>(this, u"spSkinSpeedButton2"_s, u"返回"_s, touchLook());
    ComboBox1 = touchCombo(u"ComboBox1"_s, this);
    ComboBox1->setMaxVisibleItems(20);
    BitBtn1 = core::control<QPushButton>(this, u"BitBtn1"_s, u"-"_s, touchLook());
    // NumberEdit is built with NumberEdit::isAnyKey and starts at 1 portion, the same value
    // FormShow and a successful order restore.
    Edit1 = new NumberEdit(NumberEdit::isAnyKey, this);
    Edit1->setText(u"1"_s);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setAlignment(Qt::AlignCenter);
    BitBtn2 = core::control<QPushButton>(this, u"BitBtn2"_s, u"+"_s, touchLook());
    // The minus and plus buttons are fixed at 56 pixels wide, so the quantity field takes the rest
    // of the row.
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setMinimumWidth(56);
        b->setMaximumWidth(56);
        b->setStyleSheet(u"font-size: 24px;"_s);
    }
    spSkinSpeedButton1 = core::control<QPushButton>(this, u"spSkinSpeedButton1"_s, u"点此道菜"_s, touchLook(u"green"_s));
    spSkinSpeedButton3 = core::control<QPushButton>(this, u"spSkinSpeedButton3"_s, u"删除一条"_s, touchLook(u"red"_s));
    spSkinSpeedButton1->setMinimumHeight(60);
    spSkinSpeedButton3->setMinimumHeight(60);

    gb1 = new QGroupBox(u"已点菜信息"_s, this);
    gb1->setObjectName(u"gb1"_s);
    DBGrid1 = new QTableView(gb1);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    m_linesModel = new core::QueryModel(qdcbd,
                                  {{u"xmmc"_s, u"菜名"_s},
                                   {u"sl"_s, u"数量"_s},
                                   {u"yfhdj"_s, u"单价"_s, core::GridColumn::Money}},
                                  this);
    DBGrid1->setModel(m_linesModel);
    setUpList(DBGrid1);
    DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid1->setColumnWidth(1, 60);
    DBGrid1->setColumnWidth(2, 80);
    auto *gbLayout = new QVBoxLayout(gb1);
    gbLayout->addWidget(DBGrid1);

    m_table = new QLabel(this);
    m_table->setObjectName(u"tableCaption"_s);
    m_table->setAlignment(Qt::AlignCenter);
    m_table->setWordWrap(true);  // a long table name takes a second line, not cut at both ends
    m_table->setStyleSheet(u"background: #2a4e73; color: white; font-size: 20px; font-weight: 700; "
                           "border-radius: 8px; padding: 8px;"_s);
    // The controls take a few compact rows, so the list of ordered dishes
    // keeps most of the column's height.
    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(m_table, 1);
    head->addWidget(spSkinSpeedButton2);
    left->addLayout(head);
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(8);
    fields->addWidget(new QLabel(u"菜品类型："_s, this), 0, 0);
    fields->addWidget(ComboBox1, 0, 1);
    fields->addWidget(new QLabel(u"份数："_s, this), 1, 0);
    auto *qty = new QHBoxLayout;
    qty->addWidget(BitBtn1);
    qty->addWidget(Edit1, 1);
    qty->addWidget(BitBtn2);
    fields->addLayout(qty, 1, 1);
    left->addLayout(fields);
    auto *actions = new QHBoxLayout;
    actions->addWidget(spSkinSpeedButton1);
    actions->addWidget(spSkinSpeedButton3);
    left->addLayout(actions);
    left->addWidget(gb1, 1);
    // The column's whole width for its controls, so that a table's caption
    // such as "桌号：01 大厅1号" or "桌号：A0005 大厅" keeps to one line beside
    // the back button.
    left->setContentsMargins(0, 0, 0, 0);
    auto *leftPanel = new QWidget(this);
    leftPanel->setLayout(left);
    leftPanel->setFixedWidth(320);

    auto *picture = new PictureLabel(this);
    ImageEnView1 = picture;
    ImageEnView1->setObjectName(u"ImageEnView1"_s);
    ImageEnView1->setStyleSheet(u"background: #ebf2ff; border: 1px solid #b8c7d6; border-radius: 12px; "
                                "color: #7d8fa3; font-size: 22px;"_s);
    m_dishName = new QLabel(this);
    m_dishName->setAlignment(Qt::AlignCenter);
    m_dishName->setStyleSheet(u"font-size: 28px; font-weight: 700; color: #2a4e73;"_s);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(u"Edit2"_s);
    Edit2->setReadOnly(true);
    Edit2->setMaximumWidth(180);
    Edit2->setStyleSheet(u"font-size: 24px; font-weight: 700; color: #c0392b; background: #fff8ec;"_s);
    Label3 = new QLabel(u"备注/口味说明："_s, this);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(u"Edit3"_s);
    // Label3 and Edit3 stay hidden, yet choosing a dish still fills Edit3 with its remark.
    Label3->hide();
    Edit3->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(new QLabel(u"单价："_s, this));
    bottom->addWidget(Edit2);
    bottom->addWidget(Label3);
    bottom->addWidget(Edit3);
    bottom->addStretch();
    auto *middle = new QVBoxLayout;
    middle->addWidget(m_dishName);
    middle->addWidget(ImageEnView1, 1);
    middle->addLayout(bottom);

    ImageEnMView1 = new ThumbnailView(this);
    ImageEnMView1->setObjectName(u"ImageEnMView1"_s);
    ImageEnMView1->setThumbnailSize(QSize(147, 94));
    ImageEnMView1->setFrameColours(QColor(255, 255, 255), QColor(0, 255, 0));
    ImageEnMView1->setStyleSheet(u"QListView { background: rgb(240, 202, 166); border-radius: 8px; }"_s);
    // Room for two thumbnails 147 pixels wide with 12 pixels on each side, plus 30: 2 × 171 + 30 =
    // 372 pixels.
    ImageEnMView1->setFixedWidth(2 * (147 + 12 + 12) + 30);
    m_dishes = new QStandardItemModel(this);
    ImageEnMView1->setModel(m_dishes);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    layout->addWidget(leftPanel);
    layout->addLayout(middle, 1);
    layout->addWidget(ImageEnMView1);

    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TFormdcgl::ComboBox1Change);
    // The clicked index's row is the position in m_dishes that ImageEnMView1ImageSelect checks and
    // stores.
    connect(ImageEnMView1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { ImageEnMView1ImageSelect(index.row()); });
    connect(spSkinSpeedButton1, &QPushButton::clicked, this, &TFormdcgl::spSkinSpeedButton1Click);
    connect(spSkinSpeedButton3, &QPushButton::clicked, this, &TFormdcgl::spSkinSpeedButton3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormdcgl::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormdcgl::BitBtn2Click);
    connect(DBGrid1, &QTableView::clicked, this, &TFormdcgl::DBGrid1CellClick);
    connect(spSkinSpeedButton2, &QPushButton::clicked, this, &TFormdcgl::spSkinSpeedButton2Click);
    FormShow();
}

void TFormdcgl::FormShow()
{
    // The caption shows the table's name, or its number when the name is empty.
    const QString name = vars().CurrentTableName.isEmpty() ? vars().CurrentTableNo : vars().CurrentTableName;
    m_table->setText(u"桌号："_s + name);
    core::guarded([&] {
        // With signals blocked, refilling the combo does not trigger a thumbnail read for each
        // change; FormShow calls ComboBox1Change itself afterwards.
        QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItem(TabletOrders::all());
        ComboBox1->addItems(TabletOrders(m_local).categories());
        ComboBox1->setCurrentIndex(0);
    });
    // The ordered lines are read first, then the dishes of the chosen category, and the quantity
    // returns to 1.
    reopenLines();
    ComboBox1Change();
    Edit1->setText(u"1"_s);
    // An empty image makes the label show its placeholder text until a dish is chosen.
    static_cast<PictureLabel *>(ImageEnView1)->setPicture({});
}

void TFormdcgl::reopenLines()
{
    core::guarded([&] { TabletOrders(m_local).readLines(qdcbd, vars().CurrentTableNo); });
    m_linesModel->reload();
}

void TFormdcgl::ComboBox1Change()
{
    // The thumbnails are cleared before the guarded read, so a failure leaves the view empty
    // rather than showing the old category.
    m_dishes->clear();
    core::guarded([&] {
        const QList<Dish> dishes = TabletOrders(m_local).dishes(ComboBox1->currentText(), vars().CurrentTableNo);
        for (const Dish &d : dishes) {
            auto *item = new QStandardItem(d.xmmc);
            item->setData(d.picture, Qt::DecorationRole);
            // A dish already on the table's lines gets the ordered caption above its thumbnail;
            // any other dish gets an empty caption.
            item->setData(d.ordered ? TabletOrders::orderedCaption() : QString(), ThumbnailView::TopCaptionRole);
            m_dishes->appendRow(item);
        }
    });
}

void TFormdcgl::ImageEnMView1ImageSelect(int index)
{
    // A row outside the model is ignored, and the previous selection stays.
    if (index < 0 || index >= m_dishes->rowCount())
        return;
    // The trimmed thumbnail text is the dish name that ordering, deleting and dishDetails all work
    // by.
    vars().SelectedDish = m_dishes->item(index)->text().trimmed();
    vars().SelectedDishIndex = index;
    core::guarded([&] {
        const auto details = TabletOrders(m_local).dishDetails(vars().SelectedDish);
        // If there are no details, the price, remark and picture keep their previous values, but
        // the name label below is still updated.
        if (!details)
            return;
        Edit2->setText(details->price.toPlainString());
        Edit3->setText(details->remark);
        // A dish without a picture keeps the previous large picture.
        if (!details->picture.isNull())
            static_cast<PictureLabel *>(ImageEnView1)->setPicture(details->picture);
    });
    m_dishName->setText(vars().SelectedDish);
}

void TFormdcgl::setMark(bool ordered)
{
    // Uses the index of the last thumbnail click; an index outside the model changes nothing.
    const int i = vars().SelectedDishIndex;
    if (i >= 0 && i < m_dishes->rowCount())
        m_dishes->item(i)->setData(ordered ? TabletOrders::orderedCaption() : QString(), ThumbnailView::TopCaptionRole);
}

// With SelectedDish cleared, the delete button reports NoDishToDelete until another dish is
// chosen.
void TFormdcgl::clearSelection()
{
    vars().SelectedDish.clear();
    static_cast<PictureLabel *>(ImageEnView1)->setPicture({});
    m_dishName->clear();
    Edit2->clear();
    Edit3->clear();
}

void TFormdcgl::spSkinSpeedButton1Click()
{
    // The order and the total are read in one guarded call, and the total only when the order was
    // Done; if the call fails, the window stays as it was.
    TabletOutcome outcome = TabletOutcome::Done;
    Money total;
    const bool ok = core::guarded([&] {
        TabletOrders orders(m_local);
        outcome = orders.order(vars().CurrentTableNo, vars().CurrentTableName, vars().SelectedDish, Edit1->numberText(),
                               vars().CurrentOperator);
        if (outcome == TabletOutcome::Done)
            total = orders.total(vars().CurrentTableNo);
    });
    if (!ok)
        return;
    if (outcome != TabletOutcome::Done) {
        // For NoSuchDish the message names the dish; for any other outcome, the quantity as shown.
        core::showPlain(TabletOrders::messageFor(outcome, outcome == TabletOutcome::NoSuchDish ? vars().SelectedDish
                                                                                                 : Edit1->shownText()));
        return;
    }
    // After an order, the lines are reread, the title shows the new total, the thumbnail is
    // marked, the selection is cleared and the quantity returns to 1.
    reopenLines();
    gb1->setTitle(TabletOrders::totalCaption(total));
    setMark(true);
    clearSelection();
    Edit1->setText(u"1"_s);
}

void TFormdcgl::spSkinSpeedButton3Click()
{
    if (vars().SelectedDish.isEmpty()) {
        core::showPlain(TabletOrders::messageFor(TabletOutcome::NoDishToDelete));
        return;
    }
    if (!core::askYesNo(u"您确定要取消菜品名为:"_s + vars().SelectedDish + u"的点菜记录吗？"_s))
        return;
    Money total;
    if (!core::guarded([&] {
            TabletOrders orders(m_local);
            // The dish's lines are deleted, then the total is read again from the same
            // TabletOrders.
            orders.deleteDish(vars().CurrentTableNo, vars().SelectedDish);
            total = orders.total(vars().CurrentTableNo);
        }))
        return;
    reopenLines();
    gb1->setTitle(TabletOrders::totalCaption(total));
    // Clears the ordered caption on the thumbnail at SelectedDishIndex.
    setMark(false);
    clearSelection();
}

void TFormdcgl::BitBtn1Click()
{
    // stepDown returns no value when the field's text is not an integer; the message then quotes
    // the text as shown, and the field is left unchanged.
    const auto next = TabletOrders::stepDown(Edit1->numberText());
    if (!next)
        core::showPlain(TabletOrders::notIntegerMessage(Edit1->shownText()));
    else
        Edit1->setText(*next);
}

void TFormdcgl::BitBtn2Click()
{
    const auto next = TabletOrders::stepUp(Edit1->numberText());
    if (!next)
        core::showPlain(TabletOrders::notIntegerMessage(Edit1->shownText()));
    else
        Edit1->setText(*next);
}

// Clicking an ordered line selects its dish for the delete button. The picture, price and
// SelectedDishIndex are not changed.
void TFormdcgl::DBGrid1CellClick()
{
    const int row = DBGrid1->currentIndex().row();
    if (!qdcbd.isOpen() || row < 0 || row >= qdcbd.recordCount())
        return;
    vars().SelectedDish = qdcbd.valueAt(row, u"xmmc"_s).toString();
}

// Inside an MDI subwindow, the frame is closed; otherwise the form closes itself and is deleted on
// close.
void TFormdcgl::spSkinSpeedButton2Click()
{
    if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->close();
    else
        close();
}

} // namespace tablet

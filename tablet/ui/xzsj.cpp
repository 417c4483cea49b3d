/*
 * Runs the master-data download dialog. The update button opens the server connection if needed,
 * asks for confirmation, and then has MasterDownload copy from the server into the local file. A
 * progress callback drives the bar while it runs. A db::DbError is logged and its message is shown
 * once the download object is gone.
 */
#include "tablet/ui/xzsj.h"
#include "core/ui/controls.h"
#include "core/log.h"
#include "core/context.h"
#include "core/db/database.h"
#include "tablet/masterdownload.h"
#include "tablet/ui/touchparts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tablet {

TFormxzsj::TFormxzsj(db::Database &server, db::Database &local, QWidget *parent)
    : QDialog(parent), m_server(server), m_local(local)
{
    setObjectName(u"Formxzsj"_s);
    setWindowTitle(u"下载数据更新窗口"_s);
    setModal(true);
    // Fixed at 620x330, so the layout below is not meant to stretch.
    setFixedSize(620, 330);

    auto *title = new QLabel(u"后台数据下载"_s, this);
    title->setStyleSheet(u"font-size: 26px; font-weight: 700; color: #2a4e73;"_s);
    title->setAlignment(Qt::AlignCenter);
    auto *hint1 = new QLabel(u"提示：主要用于后台有新菜品名称新增和桌台新增了都可进行数据"_s, this);
    auto *hint2 = new QLabel(u"下载到平板电脑上！"_s, this);
    for (QLabel *l : {hint1, hint2})
        l->setStyleSheet(u"color: #b03a2e;"_s);
    spSkinButton2 = core::control<QPushButton>(this, u"spSkinButton2"_s, u"更新数据"_s, touchLook(u"green"_s));
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"返回"_s, touchLook());
    for (QPushButton *b : {spSkinButton2, spSkinButton1})
        b->setMinimumSize(170, 64);
    pg1 = new QProgressBar(this);
    pg1->setObjectName(u"pg1"_s);
    pg1->setRange(0, 100);
    pg1->setValue(0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spSkinButton2);
    buttons->addSpacing(30);
    buttons->addWidget(spSkinButton1);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(hint1);
    layout->addWidget(hint2);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    layout->addWidget(pg1);

    connect(spSkinButton2, &QPushButton::clicked, this, &TFormxzsj::spSkinButton2Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormxzsj::spSkinButton1Click);
}

void TFormxzsj::spSkinButton2Click()
{
    // Without a server connection the download is refused before any question is asked.
    if (!connectServer(m_server)) {
        core::showPlain(MasterDownload::notConnectedMessage());
        return;
    }
    if (!core::askYesNo(MasterDownload::confirmQuestion()))
        return;
    // Reset on each run, so a second download starts from an empty bar.
    pg1->setValue(0);
    QString error;
    try {
        MasterDownload(m_server, m_local).run([this](int percent) {
            // 100 is held back, so the bar only fills after run() returns without an error; a
            // failure leaves it at the last percent reported.
            if (percent < 100)
                pg1->setValue(percent);
        });
    } catch (const db::DbError &e) {
        db::logCaught(lcTablet, u"the master data download"_s, e);
        // Only the text is kept here; the message box opens after the try block, once the
        // MasterDownload object has been destroyed.
        error = e.message();
    }
    // Shown after the local transaction has ended.
    if (!error.isEmpty()) {
        core::showPlain(error);
        return;
    }
    pg1->setValue(100);
    core::showPlain(MasterDownload::successMessage());
}

void TFormxzsj::spSkinButton1Click()
{
    // Leaves without touching the local file; a finished download is not undone.
    reject();
}

} // namespace tablet

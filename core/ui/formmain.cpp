#include "formmain.h"
#include "context.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

TFormmain::TFormmain(QWidget *parent) : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("Formmain"));
    setWindowTitle(QStringLiteral("平板电脑点菜系统增强版后台管理"));
    setCentralWidget(m_mdi);
    m_statusOperator = new QLabel(this);
    m_statusDate = new QLabel(this);
    statusBar()->addWidget(m_statusOperator, 1);
    statusBar()->addPermanentWidget(m_statusDate);
    resize(1024, 700);
}

void TFormmain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    auto &v = vars();
    v.ChildTop = 0;
    v.ChildLeft = 0;
    v.BusinessDate = core::today().startOfDay();
    m_statusOperator->setText(QStringLiteral("操作员：%1").arg(v.CurrentOperator));
    m_statusDate->setText(v.BusinessDate.date().toString(QStringLiteral("yyyy-MM-dd")));
}

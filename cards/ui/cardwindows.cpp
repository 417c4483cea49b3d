#include "cardwindows.h"
#include "blxk.h"
#include "context.h"
#include "czpzb.h"
#include "klx.h"
#include "windowregistry.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMdiSubWindow>
#include <QUrl>

namespace cards {

void registerCardWindows()
{
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    registry.registerWindow(QStringLiteral("TFormklx"), [] { return new TFormklx; });
    registry.registerWindow(QStringLiteral("TFormblxk"), [] { return new TFormblxk; });
    registry.registerWindow(QStringLiteral("TFormczpzb"), [] { return new TFormczpzb; });
}

QString askText(QWidget *parent, const QString &title, const QString &prompt)
{
    QInputDialog box(parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(QString());
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    if (box.exec() != QDialog::Accepted)
        return {};
    return box.textValue();
}

void showHelp(int context)
{
    const QString help = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/pexa.hlp"));
    if (!QFileInfo::exists(help)) {
        core::ShowPrompt(QStringLiteral("找不到帮助文件：%1").arg(QDir::toNativeSeparators(help)));
        return;
    }
    QUrl url = QUrl::fromLocalFile(help);
    url.setFragment(QString::number(context));
    QDesktopServices::openUrl(url);
}

void closeChild(QWidget *window)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

} // namespace cards

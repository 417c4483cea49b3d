/*
 * Prints a report at once and, only when the pages were saved as a PDF, shows a notice naming that
 * file with the platform's path separators.
 */
#include "core/ui/printednotice.h"

#include "platform/notice/notice.h"

#include <QApplication>
#include <QDir>

namespace core {

report::PrintResult printAndTell(const report::Report &report, const report::DataSource &data)
{
    const report::PrintResult result = report::printDirect(report, data);
    tellWherePrinted(result);
    return result;
}

void tellWherePrinted(const report::PrintResult &result)
{
    if (result.outcome != report::PrintOutcome::SavedAsPdf)
        return;
    // WA_DeleteOnClose frees the notice once it closes; the active window may be null when none
    // has focus.
    auto *notice = new Notice(QApplication::activeWindow());
    notice->setObjectName(QStringLiteral("PrintedNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setSize(300, 110);
    notice->showMessage(QStringLiteral("没有打印机"),
                        QStringLiteral("已保存为PDF文件：\n%1").arg(QDir::toNativeSeparators(result.pdfFile)), 8);
}

} // namespace core

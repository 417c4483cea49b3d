/*
 * Keeps the two bill reports as forms built on first use, turns a posting's lines into the table
 * the forms print, and fills and previews the chosen form. printBill picks the form and builds the
 * rows. prepareBill then sets the margin and labels, and both are passed to the replaceable
 * billPreview.
 */
#include "checkout/ui/billforms.h"
#include "platform/report/datasource.h"
#include "platform/decimal/decimal.h"
#include "checkout/ui/fyjzdy.h"
#include "checkout/ui/jzdy.h"
#include "core/context.h"
#include "core/globalsettings.h"
#include "core/log.h"
#include "core/routines.h"
#include "platform/report/reportprinting.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace checkout {

namespace {
std::unique_ptr<report::Report> &keptJzdy()
{
    // This function-local static lives for the whole run. resetBillForms empties it, so the next
    // call builds a fresh form from its layout.
    static std::unique_ptr<report::Report> form;
    return form;
}
std::unique_ptr<report::Report> &keptFyjzdy()
{
    static std::unique_ptr<report::Report> form;
    return form;
}
} // namespace

void setUpBillReport(report::Report &form)
{
    QFont font = form.font();
    font.setFamilies({u"SimSun"_s, u"宋体"_s, u"WenQuanYi Micro Hei"_s});
    font.setPointSizeF(9);
    form.setFont(font);
    // These three columns hold Money units from billRows, so the form scales them back to amounts.
    for (const char *field : {"yfhdj", "zkhje", "xsje"})
        form.setFieldScale(QString::fromLatin1(field), Money::Scale);
    form.setPrintIfEmpty(true);
    form.setHeaderOnFirstPage(true);
}

report::Report &Formjzdy()
{
    if (!keptJzdy())
        keptJzdy() = std::make_unique<report::Report>(TFormjzdy::layout());
    return *keptJzdy();
}

report::Report &Formfyjzdy()
{
    if (!keptFyjzdy())
        keptFyjzdy() = std::make_unique<report::Report>(TFormfyjzdy::layout());
    return *keptFyjzdy();
}

void resetBillForms()
{
    keptJzdy().reset();
    keptFyjzdy().reset();
}

report::TableData billRows(const QList<BillLine> &lines)
{
    report::TableData rows({u"dl"_s, u"xmmcbz"_s, u"yfhdj"_s, u"zkd"_s, u"sl"_s, u"zkhje"_s, u"xsje"_s});
    for (const BillLine &l : lines)
        rows.addRow({l.dl, l.xmmcbz, l.yfhdj.units(), l.zkd, l.sl, l.zkhje.units(), l.xsje.units()});
    return rows;
}

QString totalInCapitals(const report::DataSource &rows)
{
    qint64 units = 0;
    // Summing integer units keeps the total exact until it becomes Money once, at the end.
    for (int i = 0; i < rows.rowCount(); ++i)
        units += rows.value(i, u"zkhje"_s).toLongLong();
    return amountInCapitals(Money::fromUnits(units));
}

QString prepareBill(report::Report &form, bool receiptForm, const QHash<QString, QString> &labels,
                    const report::DataSource &rows, const QString &leftMargin)
{
    // The margin is parsed before any label is set, so a bad margin returns with the form
    // untouched. For example, " 12 " gives 12, while "12mm" fails.
    if (receiptForm) {
        bool ok = false;
        const int margin = leftMargin.trimmed().toInt(&ok);
        if (!ok)
            return u"“%1”不是有效的整数，请在参数设置中改正打印左边距。"_s.arg(leftMargin);
        form.page().leftMargin(margin);
    }
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        form.setText(it.key(), it.value());
    // The posting names the amount due; otherwise (a reprint) the lines' total.
    if (!labels.contains(u"qdx"_s))
        form.setText(u"qdx"_s, totalInCapitals(rows));
    return {};
}

BillPreview &billPreview()
{
    // Tests can assign another callable to this static to capture the report instead of showing
    // it.
    static BillPreview preview = [](const report::Report &r, const report::DataSource &d, QWidget *parent) {
        report::preview(r, d, parent);
    };
    return preview;
}

bool printBill(const PostedBill &bill, QWidget *parent)
{
    try {
        // A card bill prints on the member-card form with no margin applied. Any other bill uses
        // the bill form, the only one that reads the margin.
        report::Report &form = bill.cardForm ? Formfyjzdy() : Formjzdy();
        const report::TableData rows = billRows(bill.lines);
        const QString error = prepareBill(form, !bill.cardForm, bill.labels, rows, GlobalSettings().PrintLeftMargin);
        if (!error.isEmpty()) {
            core::showPlain(error);
            return false;
        }
        billPreview()(form, rows, parent);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcPosting) << "printing a bill failed:" << e.what();
        core::showPlain(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace checkout

// The tablet's two paths against the server: the master data download (1,000
// items with a picture of about 30 KB each, 2,000 tables, 200 waiters) into
// the local file, and the upload of a table with 100 new lines beside 1,000
// the tablet has sent before; each beside the
// bare statements and image work it needs.

#include "bench/benchmark.h"
#include "bench/bulkinsert.h"
#include "core/context.h"
#include "tablet/localfile.h"
#include "tablet/masterdownload.h"
#include "core/db/money.h"
#include "core/db/query.h"
#include "tables/tablesetup.h"
#include "tablet/tableupload.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Each upload table gets this many new lines. `runUpload` also requires the program to report
// exactly this many lines sent.
constexpr int UploadLines = 100;

// The tablet's local files, one per path, in the path's work folder.
struct LocalFiles {
    // Each local file is created in prepare and kept open here, so the runs of its path reuse it.
    std::unique_ptr<db::Database> download;
    std::unique_ptr<db::Database> upload;
};
LocalFiles &locals()
{
    // Function-local static, created on first call and shared by every function of both paths.
    static LocalFiles files;
    return files;
}

std::unique_ptr<db::Database> newLocalFile(const QString &folder)
{
    const QString path = tablet::localFilePath(folder);
    tablet::createLocalFile(path);
    auto local = std::make_unique<db::Database>(tablet::localFileSettings(path));
    // The database object is built from the file's settings before `openLocalFile` is called; a
    // failed open throws.
    if (!tablet::openLocalFile(*local, path))
        throw std::runtime_error("cannot open the local file");
    return local;
}

// A photo-like picture of about 30 KB as JPEG.
QByteArray dishPicture()
{
    // The fixed seed 12 makes the picture identical on every start. It is 900 random ellipses with
    // radii 2 to 8 over a brown fill.
    QImage image(400, 300, QImage::Format_RGB32);
    QRandomGenerator random(12);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(190, 90, 40));
    for (int i = 0; i < 900; ++i) {
        p.setPen(Qt::NoPen);
        // OR-ing in 0xff000000 forces full alpha, so every random colour is opaque.
        p.setBrush(QColor::fromRgb(random.generate() | 0xff000000u));
        p.drawEllipse(QPointF(random.bounded(400), random.bounded(300)), random.bounded(2, 9), random.bounded(2, 9));
    }
    // Painting is ended before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(75);
    writer.write(image);
    return bytes;
}

void prepareDownload(bench::Fixture &f)
{
    db::Database &server = f.database;
    // Smoke runs shrink the data to 20 items, 5 waiters and 10 tables per type, against 1,000, 200
    // and 1,000.
    const int itemCount = f.smoke ? 20 : 1000;
    const int waiterCount = f.smoke ? 5 : 200;
    const QString perType = f.smoke ? u"0010"_s : u"1000"_s;
    tables::TableSetup setup(server);
    // Both table types are inserted before `generate` creates the tables of each type.
    for (const QString &type : {u"大厅"_s, u"包厢"_s}) {
        db::Query q(server);
        q.setSql(u"insert into ftlxb(ftlx) values(:ftlx)"_s);
        q.setParam(u"ftlx"_s, type);
        q.exec();
    }
    setup.generate({u"A"_s, u"0001"_s, perType, u"大厅"_s});
    setup.generate({u"B"_s, u"0001"_s, perType, u"包厢"_s});
    const QByteArray picture = dishPicture();
    // The inner block ends the lifetime of every `BulkInsert` before `guard.commit()`, so all rows
    // go in within one transaction.
    db::TransactionGuard guard(server);
    {
        bench::BulkInsert items(server, u"sfxmb"_s,
                                {u"xmmc"_s, u"pyjsm"_s, u"dl"_s, u"xl"_s, u"dw"_s, u"yhhdj"_s, u"cbdj"_s});
        bench::BulkInsert pictures(server, u"x_tpb"_s, {u"xmmc"_s, u"tp"_s});
        for (int i = 1; i <= itemCount; ++i) {
            // E.g. i = 7 gives "平板菜0007", pinyin "PBC7", subcategory "热菜7" and a price of 17
            // whole. The `i % 30` subcategories match the 30 categories "热菜0" to "热菜29" inserted
            // below, and prices range from 10 to 99.
            const QString name = u"平板菜%1"_s.arg(i, 4, 10, QLatin1Char('0'));
            items.add({name, u"PBC%1"_s.arg(i), u"厨部"_s, u"热菜%1"_s.arg(i % 30), u"份"_s,
                       QVariant::fromValue(Money::fromWhole(10 + i % 90)), QVariant::fromValue(Money::fromWhole(5))});
            // Every item stores the same picture bytes.
            pictures.add({name, picture});
        }
        items.flush();
        pictures.flush();
        bench::BulkInsert waiters(server, u"fwydjb"_s, {u"xh"_s, u"ygxm"_s, u"ygxb"_s, u"nl"_s, u"pyjsm"_s});
        for (int i = 1; i <= waiterCount; ++i)
            waiters.add({1, u"服务员%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"女"_s, 20 + i % 20, u"FWY%1"_s.arg(i)});
        waiters.flush();
        bench::BulkInsert categories(server, u"xlb"_s, {u"xllx"_s});
        for (int i = 0; i < 30; ++i)
            categories.add({u"热菜%1"_s.arg(i)});
        categories.flush();
    }
    guard.commit();
    locals().download = newLocalFile(f.workFolder);
    // The local file is added to `alsoCounted` beside the server database.
    f.alsoCounted << locals().download.get();
}

void runDownload(bench::Fixture &f)
{
    tablet::MasterDownload(f.database, *locals().download).run();
}

void check(bool ok, const QSqlQuery &q)
{
    // A failed call throws with the query's last error text.
    if (!ok)
        throw std::runtime_error(q.lastError().text().toStdString());
}

// Copies the rows of a select into the local table by a prepared insert; the
// value of column `picture` (when >= 0) is decoded and encoded as JPEG.
void bareCopy(db::Database &server, QSqlDatabase local, const QString &select, const QString &table,
              const QStringList &columns, int picture = -1)
{
    // The local table is emptied first, so every run copies into an empty table.
    QSqlQuery del(local);
    check(del.exec(u"delete from "_s + table), del);
    QSqlQuery read(server.handle());
    read.setForwardOnly(true);
    check(read.exec(select), read);
    // One "?" per column. Values are bound by position, so the select's column order must match
    // `columns`.
    QStringList markers;
    for (int i = 0; i < columns.size(); ++i)
        markers << u"?"_s;
    QSqlQuery insert(local);
    check(insert.prepare(u"insert into %1(%2) values(%3)"_s.arg(table, columns.join(u','), markers.join(u','))),
          insert);
    while (read.next()) {
        for (int c = 0; c < columns.size(); ++c) {
            // Only the picture column is decoded through `QImageReader` and encoded again as JPEG;
            // every other value is bound as read.
            if (c == picture) {
                QByteArray stored = read.value(c).toByteArray();
                QBuffer in(&stored);
                in.open(QIODevice::ReadOnly);
                const QImage image = QImageReader(&in).read();
                QByteArray jpeg;
                QBuffer out(&jpeg);
                out.open(QIODevice::WriteOnly);
                QImageWriter(&out, "jpg").write(image);
                insert.bindValue(c, jpeg);
            } else {
                insert.bindValue(c, read.value(c));
            }
        }
        // One insert per source row; the first failing row throws.
        check(insert.exec(), insert);
    }
}

void bareDownload(bench::Fixture &f)
{
    db::Database &server = f.database;
    QSqlDatabase local = locals().download->handle();
    QSqlQuery begin(local);
    // `begin immediate` takes the local write lock at the start. All six copies then fall into one
    // transaction, committed at the end.
    check(begin.exec(u"begin immediate"_s), begin);
    // Some local column names differ from the select only in case, which SQLite identifiers
    // ignore.
    bareCopy(server, local, u"select xmmc,dl,xl,dw,cbdj,yhhdj,sfcykc,sfcyjf,sfcyyf,pyjsm,ygtc from sfxmb order by xmmc"_s,
             u"sfxmb"_s, {u"xmmc"_s, u"dl"_s, u"xl"_s, u"dw"_s, u"cbdj"_s, u"yhhdj"_s, u"Sfcykc"_s, u"sfcyjf"_s,
                          u"Sfcyyf"_s, u"Pyjsm"_s, u"Ygtc"_s});
    // Index 1 marks `tp` as the picture column to re-encode.
    bareCopy(server, local, u"select xmmc,tp from x_tpb order by xmmc"_s, u"x_tpb"_s, {u"xmmc"_s, u"tp"_s}, 1);
    bareCopy(server, local,
             u"select fjh,fjmc,fjzt,ftlx,edrs,xhrs,sfjf,bxfy,bxlfy,fwy,sgdh,zdlsh,ksjzf,rq,djsj from ftb order by fjh"_s,
             u"ftb"_s, {u"fjh"_s, u"fjmc"_s, u"fjzt"_s, u"ftlx"_s, u"edrs"_s, u"xhrs"_s, u"sfjf"_s, u"bxfy"_s,
                        u"bxlfy"_s, u"fwy"_s, u"sgdh"_s, u"zdlsh"_s, u"ksjzf"_s, u"rq"_s, u"djsj"_s});
    bareCopy(server, local, u"select ygxm,ygxb,nl,gw,bmmc,jtzz,lxfs,sfzh,pyjsm from fwydjb order by ygxm"_s,
             u"fwydjb"_s, {u"ygxm"_s, u"ygxb"_s, u"nl"_s, u"gw"_s, u"bmmc"_s, u"jtzz"_s, u"lxfs"_s, u"sfzh"_s,
                           u"pyjsm"_s});
    bareCopy(server, local, u"select ftlx from ftlxb order by ftlx"_s, u"ftlxb"_s, {u"ftlx"_s});
    bareCopy(server, local, u"select xllx from xlb order by xllx"_s, u"xlb"_s, {u"xllx"_s});
    QSqlQuery commit(local);
    check(commit.exec(u"commit"_s), commit);
}

// The upload: the program's table and the bare side's table, each with 100
// new lines on the tablet before every run, beside ten other tables of the
// tablet with 1,000 lines the server has taken already.
const QString ProgramTable = u"U0001"_s;
// Two tables, so the program run and the bare run each upload their own table.
const QString BareTable = u"U0002"_s;
// Ten tables "P0001" to "P0010", each uploaded once in prepare with 100 lines, leave 1,000 lines
// from this tablet on the server.
constexpr int OtherTables = 10;

void addUploadTable(db::Database &server, db::Database &local, const QString &fjh)
{
    // The same table row is written to both the server and the tablet, so the table exists on both
    // sides.
    for (db::Database *d : {&server, &local}) {
        db::Query q(*d);
        q.setSql(u"insert into ftb(xh,fjh,fjmc,fjzt,ftlx,edrs,xhrs,xybxs,dybxs,fwy) "
                 "values(1,:fjh,:fjmc,'占用','上传',4,4,30,60,'服务员001')"_s);
        q.setParam(u"fjh"_s, fjh);
        q.setParam(u"fjmc"_s, fjh + u" 上传"_s);
        q.exec();
    }
}

// The table's lines on the tablet: 100 new ones, in place of those it had.
void orderUploadLines(db::Database &local, const QString &fjh)
{
    // The delete and the 100 inserts commit together at `guard.commit()`.
    db::TransactionGuard guard(local);
    db::Query q(local);
    q.setSql(u"delete from ftxhmxlsb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    bench::BulkInsert lines(local, u"ftxhmxlsb"_s,
                            {u"xh"_s, u"fjh"_s, u"fjmc"_s, u"rs"_s, u"djsj"_s, u"djrq"_s, u"czy"_s, u"xmmc"_s,
                             u"xmmcbz"_s, u"pyjsm"_s, u"sl"_s, u"dw"_s, u"yfhdj"_s, u"xsje"_s, u"zkd"_s, u"zkdj"_s,
                             u"zkhje"_s, u"fwy"_s, u"dyf"_s, u"dl"_s, u"xl"_s});
    const QDateTime now = core::now();
    for (int i = 1; i <= UploadLines; ++i) {
        // Line i is priced 10 + i, i.e. 11 to 110. The same money value fills the list, sales,
        // discount price and discounted amount, with a discount of 10.0.
        const Money price = Money::fromWhole(10 + i);
        const QVariant m = QVariant::fromValue(price);
        lines.add({i, fjh, fjh + u" 上传"_s, 4, now, now.date(), u"bench"_s, u"平板菜%1"_s.arg(i, 4, 10, QLatin1Char('0')),
                   u"平板菜%1"_s.arg(i, 4, 10, QLatin1Char('0')), u"PBC%1"_s.arg(i), 1.0, u"份"_s, m, m, 10.0, m, m,
                   u"服务员001"_s, u"否"_s, u"厨部"_s, u"热菜"_s});
    }
    lines.flush();
    guard.commit();
}

void prepareUpload(bench::Fixture &f)
{
    db::Database &server = f.database;
    locals().upload = newLocalFile(f.workFolder);
    db::Database &local = *locals().upload;
    for (int t = 1; t <= OtherTables; ++t) {
        const QString fjh = u"P%1"_s.arg(t, 4, 10, QLatin1Char('0'));
        addUploadTable(server, local, fjh);
        orderUploadLines(local, fjh);
        // Each other table must report `Uploaded` with tablet user "009", or prepare throws.
        if (tablet::TableUpload(server, local, u"009"_s, core::today()).upload(fjh) != tablet::UploadOutcome::Uploaded)
            throw std::runtime_error("the other tables' upload failed");
    }
    addUploadTable(server, local, ProgramTable);
    addUploadTable(server, local, BareTable);
    f.alsoCounted << &local;
    // 10 tables × 100 lines = 1,000, recorded as "other lines".
    f.counted = bench::counted(OtherTables * UploadLines, u"other lines"_s);
}

// Untimed: new lines on both tables; the server's open lines of them gone,
// as a checkout would take them.
void newUploadLines(bench::Fixture &f)
{
    // Both tables get fresh local lines, and their server lines are deleted before each run.
    for (const QString &fjh : {ProgramTable, BareTable}) {
        orderUploadLines(*locals().upload, fjh);
        db::Query q(f.database);
        q.setSql(u"delete from ftxhmxlsb where fjh= :fjh"_s);
        q.setParam(u"fjh"_s, fjh);
        q.exec();
    }
}

void runUpload(bench::Fixture &f)
{
    tablet::TableUpload upload(f.database, *locals().upload, u"009"_s, core::today());
    // The run fails unless the outcome is `Uploaded` and exactly 100 lines were sent; the
    // exception carries `upload.error()`.
    if (upload.upload(ProgramTable) != tablet::UploadOutcome::Uploaded || upload.linesSent() != UploadLines)
        throw std::runtime_error(("upload failed: " + upload.error()).toStdString());
}

void bareUpload(bench::Fixture &f)
{
    db::Database &server = f.database;
    // Static counter, so each bare run in the process gets a new serial, e.g. the first is
    // "XHBARE000001". The insert into `zdlshb` has no conflict clause.
    static int serialNumber = 0;
    const QString serial = u"XHBARE%1"_s.arg(++serialNumber, 6, 10, QLatin1Char('0'));
    QSqlDatabase local = locals().upload->handle();
    // The tablet's lines with their local iid, and its identity.
    QSqlQuery lines(local);
    lines.setForwardOnly(true);
    check(lines.prepare(u"select * from ftxhmxlsb where fjh= ? order by iid"_s), lines);
    lines.addBindValue(BareTable);
    check(lines.exec(), lines);
    QList<QVariantList> rows;
    QStringList columns;
    const QSqlRecord record = lines.record();
    // Every local column except `iid` (compared in lower case) is copied. Each row holds those
    // values in order with the local `iid` appended last.
    for (int c = 0; c < record.count(); ++c) {
        if (record.fieldName(c).toLower() != u"iid")
            columns << record.fieldName(c);
    }
    while (lines.next()) {
        QVariantList row;
        for (const QString &c : columns)
            row << lines.value(c);
        row << lines.value(u"iid"_s);
        rows << row;
    }
    const QString identity = tablet::tabletIdentity(*locals().upload);

    const bool postgres = server.backend() == db::Backend::Postgres;
    QSqlDatabase s = server.handle();
    QSqlQuery q(s);
    // PostgreSQL gets a plain `begin`; the other backend gets `begin immediate`.
    check(q.exec(postgres ? u"begin"_s : u"begin immediate"_s), q);
    // Runs the checkout check the registration names as the first step of the server transaction.
    check(q.prepare(u"select count(*) from zbjzfjb where fjh= ?"_s), q);
    q.addBindValue(BareTable);
    check(q.exec(), q);
    // Which of the lines the server has taken, and where they stand open.
    const QStringList ids(rows.size(), u"?"_s);
    check(q.prepare(u"select r.pbhh, r.sl, o.fjh from pbscb r left join ftxhmxlsb o on o.pbbs= r.pbbs and "
                    "o.pbhh= r.pbhh where r.pbbs= ? and r.pbhh in (%1) order by r.pbhh, o.iid"_s.arg(ids.join(u','))),
          q);
    q.addBindValue(identity);
    for (const QVariantList &row : std::as_const(rows))
        q.addBindValue(row.last());
    check(q.exec(), q);
    // Reads the look-up's result through to its end.
    while (q.next()) {
    }
    check(q.prepare(u"insert into zdlshb(zdlsh) values(?)"_s), q);
    q.addBindValue(serial);
    check(q.exec(), q);
    check(q.prepare(u"update ftb set fjzt= '占用', zdlsh= ? where fjh= ?"_s), q);
    q.addBindValue(serial);
    q.addBindValue(BareTable);
    check(q.exec(), q);
    // Two extra markers, for `pbbs` and `pbhh`.
    QStringList markers;
    for (int i = 0; i < columns.size() + 2; ++i)
        markers << u"?"_s;
    QSqlQuery insert(s);
    check(insert.prepare(u"insert into ftxhmxlsb(%1,pbbs,pbhh) values(%2)"_s.arg(columns.join(u','), markers.join(u','))),
          insert);
    for (const QVariantList &row : std::as_const(rows)) {
        for (int c = 0; c < columns.size(); ++c)
            insert.bindValue(c, row.at(c));
        // `pbbs` gets the tablet identity and `pbhh` the local `iid`, which tie each server line
        // to its tablet line.
        insert.bindValue(columns.size(), identity);
        insert.bindValue(columns.size() + 1, row.last());
        check(insert.exec(), insert);
    }
    // Registers in `pbscb` this table's lines from this tablet that are not yet registered there,
    // with their quantities.
    check(q.prepare(u"insert into pbscb(pbbs,pbhh,sl) select o.pbbs, o.pbhh, o.sl from ftxhmxlsb o where o.fjh= ? "
                    "and o.pbbs= ? and not exists (select 1 from pbscb r where r.pbbs= o.pbbs and r.pbhh= o.pbhh)"_s),
          q);
    q.addBindValue(BareTable);
    q.addBindValue(identity);
    check(q.exec(), q);
    // Stamps the new serial as both `zdlsh` and `reallsh` on every server line of the table.
    check(q.prepare(u"update ftxhmxlsb set zdlsh= ?, reallsh= ? where fjh= ?"_s), q);
    q.addBindValue(serial);
    q.addBindValue(serial);
    q.addBindValue(BareTable);
    check(q.exec(), q);
    // The server transaction commits before the tablet's stamps, which follow in a separate local
    // transaction.
    check(q.exec(u"commit"_s), q);

    QSqlQuery l(local);
    check(l.exec(u"begin immediate"_s), l);
    check(l.prepare(u"update ftxhmxlsb set zdlsh= ?, reallsh= ? where fjh= ?"_s), l);
    l.addBindValue(serial);
    l.addBindValue(serial);
    l.addBindValue(BareTable);
    check(l.exec(), l);
    // The tablet's table row gets the serial and `scf` set to '是'.
    check(l.prepare(u"update ftb set zdlsh= ?, scf= '是' where fjh= ?"_s), l);
    l.addBindValue(serial);
    l.addBindValue(BareTable);
    check(l.exec(), l);
    check(l.exec(u"commit"_s), l);
}

// The download registration pairs `prepareDownload` and `runDownload` with `bareDownload`.
const bench::Registration download({
    u"tablet download, 1,000 items with pictures"_s,
    u"six server selects copied by prepared inserts in one local transaction, each picture decoded and "
    "encoded as JPEG once (2,000 tables, 200 waiters)"_s,
    1.5,
    bench::Needs::EmptyDatabase,
    prepareDownload,
    runDownload,
    bareDownload,
});

// The upload registration also passes `newUploadLines` as the untimed step, so each timed run
// finds 100 new lines and no server lines for its table.
const bench::Registration upload({
    u"tablet upload of a table with 100 new lines"_s,
    u"the checkout check, the look-up of the lines' identities, serial, table row, 100 prepared inserts, their "
    "registration and the stamp in one server transaction, then the local stamps"_s,
    1.5,
    bench::Needs::EmptyDatabase,
    prepareUpload,
    runUpload,
    bareUpload,
    newUploadLines,
});

} // namespace

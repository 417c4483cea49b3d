#pragma once
// A seeded server (the test database) and a tablet's local file beside it:
// items with pictures in several formats, tables, a waiter, table types and
// sub-categories.

#include "core/db/database.h"
#include "tests/support/testcontext.h"

#include <QImage>
#include <memory>

namespace tabletfixture {

class Fixture
{
public:
    Fixture();
    ~Fixture();

    db::Database &server();
    db::Database &local() { return *m_local; }
    testsupport::TestContext &context() { return *m_ctx; }
    QString localPath() const { return m_localPath; }

    // A picture of this size in the format ("PNG", "BMP", "JPG").
    static QByteArray pictureBytes(const QSize &size, const char *format);
    void addPicture(const QString &xmmc, const QByteArray &bytes);

    // Runs the download.
    void download();
    // A second tablet: a local file of its own (its own identity), downloaded.
    std::unique_ptr<db::Database> otherTablet();

private:
    std::unique_ptr<testsupport::TestContext> m_ctx;
    std::unique_ptr<db::Database> m_local;
    QString m_localPath;
};

QVariant value(db::Database &database, const QString &sql, const QString &fjh = QString());
qint64 count(db::Database &database, const QString &sql, const QString &fjh = QString());

} // namespace tabletfixture

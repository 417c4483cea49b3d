// The tablet's local file as whatever bytes lie on the disk: it is opened or
// refused, and the tablet's reads on an opened file answer without a crash.

#include "core/db/database.h"
#include "fuzz/fuzzinput.h"
#include "tablet/localfile.h"
#include "tablet/tabletorders.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tesvo.db"));
    QFile::remove(path);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(fuzz::bytes(data, size));
    }
    db::Database local(tablet::localFileSettings(path));
    if (!tablet::openLocalFile(local, path))
        return 0;
    try {
        tablet::TabletOrders orders(local);
        const QStringList types = orders.tableTypes();
        for (const QString &type : types)
            (void)orders.tablesOfType(type);
        (void)orders.waiters();
        for (const QString &category : orders.categories())
            (void)orders.dishes(category, QStringLiteral("A01"));
        (void)orders.total(QStringLiteral("A01"));
    } catch (const db::DbError &) {
        // A damaged file is refused through the database error path.
    }
    return 0;
}

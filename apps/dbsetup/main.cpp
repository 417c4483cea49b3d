// Creates the tables and starting rows of the database the ini file points
// at, or upgrades an older one to the program's schema version (a newer one
// is refused). With --configure, first writes the given connection settings into the
// ini file, so that both programs use that database. The password is never
// taken from the command line: it comes from RESTAURANT_DB_PASSWORD.

#include "core/dbsetup.h"
#include "core/context.h"
#include "core/globalsettings.h"
#include "tablet/localfile.h"
#include "core/db/schemainstaller.h"
#include "core/schema/schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Exit codes: 0 when the database is ready (prepared, upgraded or found current), 2 for a schema
// error such as a database newer than the program, and 1 for every other failure.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prepares the restaurant database."));
    parser.addHelpOption();
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Settings file (default: Ledrova.ini beside this program)."), QStringLiteral("file"));
    const QCommandLineOption configure(QStringLiteral("configure"), QStringLiteral("Write the options below into the settings file first."));
    const QCommandLineOption backend(QStringLiteral("backend"), QStringLiteral("sqlite or postgres."), QStringLiteral("name"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("PostgreSQL host."), QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("PostgreSQL port."), QStringLiteral("port"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database name."), QStringLiteral("name"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("user"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("SQLite database file."), QStringLiteral("path"));
    parser.addOptions({ini, configure, backend, host, port, database, user, file});
    // process() handles --help and unknown options itself and ends the program there, before any
    // file or database is touched.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // A relative --ini path is taken from the current folder, not the program's; without --ini the
    // name comes from iniFileNameFor applied to the base name beside the executable.
    const QString iniPath = parser.isSet(ini)
        ? QDir::current().absoluteFilePath(parser.value(ini))
        : TGlobal::iniFileNameFor(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Ledrova")));

    core::Context context;
    // The settings go into the context before GlobalSettings() is read on the next line, and the
    // context lives until main returns.
    context.setSettings(std::make_unique<TGlobal>(iniPath));
    TGlobal &settings = GlobalSettings();
    if (parser.isSet(configure)) {
        // Every given value is checked before any is assigned, so one bad option leaves the
        // settings file as it was.
        for (const QCommandLineOption *option : {&backend, &host, &port, &database, &user, &file}) {
            // Only options actually given are checked; names().constFirst() is the option's name
            // without its two dashes.
            if (parser.isSet(*option) && TGlobal::checkValue(parser.value(*option)) != TGlobal::ValueProblem::None) {
                err << "--" << option->names().constFirst()
                    << ": a line break or a character GB2312 cannot hold does not fit in the settings file\n";
                return 1;
            }
        }
        if (TGlobal::checkValue(qEnvironmentVariable("RESTAURANT_DB_PASSWORD")) != TGlobal::ValueProblem::None) {
            err << "RESTAURANT_DB_PASSWORD: a line break or a character GB2312 cannot hold does not fit in the settings file\n";
            return 1;
        }
        if (parser.isSet(backend)) settings.Backend = parser.value(backend);
        if (parser.isSet(host)) settings.ServerName = parser.value(host);
        if (parser.isSet(port)) settings.Port = parser.value(port);
        if (parser.isSet(database)) settings.DatabaseName = parser.value(database);
        if (parser.isSet(user)) settings.SqlUser = parser.value(user);
        if (parser.isSet(file)) settings.DatabaseFile = parser.value(file);
        // Without the variable, the password already in the settings file is kept.
        if (qEnvironmentVariableIsSet("RESTAURANT_DB_PASSWORD"))
            settings.SqlPassword = qEnvironmentVariable("RESTAURANT_DB_PASSWORD");
        // A failed save stops the program before the tablet file or the database is touched.
        if (!settings.SaveSettings()) {
            err << "cannot write the settings to " << iniPath << "\n";
            return 1;
        }
        out << "settings written to " << iniPath << "\n";
    }

    // The tablet program's local file, beside the programs, made once.
    const QString localFile = tablet::localFilePath(QCoreApplication::applicationDirPath());
    try {
        // The result is true only when the file was made in this run, so a later run prints
        // nothing here.
        if (tablet::createLocalFile(localFile))
            out << "tablet data file created: " << localFile << "\n";
    } catch (const db::DbError &e) {
        err << "cannot create the tablet data file " << localFile << ": " << e.message() << "\n";
        return 1;
    }

    // The connection is built from the settings as they stand after --configure, so new values
    // take effect in this same run.
    db::Database db(settings.connectionSettings());
    QString error;
    if (!db.open(&error)) {
        err << "cannot connect: " << error << "\n";
        return 1;
    }
    try {
        db::SchemaInstaller installer(db);
        if (installer.isInstalled()) {
            // The version is read before the upgrade so that the message can name both ends; an
            // upgrade answer of 0 means nothing was changed.
            const int from = installer.installedVersion();
            if (core::upgradeServerSchema(db) == 0)
                out << "database already prepared (schema version " << from << ")\n";
            else
                out << "database upgraded from schema version " << from << " to " << schema::SchemaVersion << "\n";
            return 0;
        }
        // A false answer means the tables were found already there when this program came to
        // create them.
        if (core::installServerSchema(db))
            out << "database prepared: tables and starting rows created (schema version " << schema::SchemaVersion << ")\n";
        else
            out << "database already prepared by another program\n";
    } catch (const db::SchemaError &e) {
        // A schema error's message is printed alone and gets exit code 2, apart from plain
        // database errors.
        err << e.message() << "\n";
        return 2;
    } catch (const db::DbError &e) {
        // A plain database error also prints the statement that failed.
        err << "setup failed: " << e.message() << "\n" << e.statement() << "\n";
        return 1;
    }
    return 0;
}

// Start of the player. Until the main window exists the program opens (or creates) the
// database in the user data folder, logs its start and reports the folder it used.

#include "apppaths.h"
#include "dbcore.h"
#include "log.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("quillmere GmbH");
    QCoreApplication::setApplicationVersion("3.0");
    const QString name = AppPaths::playerName();
    if (!name.isEmpty())
        QCoreApplication::setApplicationName(name);

    const QString mode = AppPaths::modus();
    if (mode == "DEBUG" || mode == "debug")
        Log::instance()->enableFileLog();

    QTextStream out(stdout);
    QTextStream err(stderr);
    DbCore* db = DbCore::instance();
    if (!db->isOpen()) {
        err << "quillmere: " << db->lastError() << Qt::endl;
        return 1;
    }
    Log::instance()->writeToFile("appPath " + AppPaths::programFolder());
    Log::instance()->writeToFile("exit application");
    out << "quillmere: database " << db->fileName() << Qt::endl;
    out << "quillmere: the player window is not built yet; nothing else to do." << Qt::endl;
    return 0;
}

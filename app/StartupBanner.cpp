/*
 * Works out where saved data, the log and the screenshots of a run go, and prints that at
 * start-up. The banner and the screenshot folder both build on the same report, so they judge by
 * one rule whether the data directory is written.
 */
#include "app/StartupBanner.h"

#include "engine/base/Log.h"
#include "engine/storage/SqlitePrefStore.h"
#include "game/app/GameApp.h"

namespace jb::app {

StorageReport storageReport(game::GameApp& app) {
    StorageReport r;
    r.dataDir = app.dataDir();
    // Any other kind of store leaves savedData and readOnlyData empty, which the banner prints as
    // memory only.
    if (const auto* store = dynamic_cast<const SqlitePrefStore*>(&app.store())) {
        if (store->persistent()) r.savedData = store->path();
        if (store->readOnly()) {
            r.readOnlyData = store->path();
            r.readOnlyReason = store->readOnlyReason();
        }
    }
    // The added "/" makes the test below match whole folder names: a log in "/data/jb2" does not
    // count as inside "/data/jb".
    const std::string logFile = log::filePath();
    // Only a log file inside this app's data directory is this app's.
    if (!r.dataDir.empty() && logFile.rfind(r.dataDir + "/", 0) == 0) r.logFile = logFile;
    // One of the two is enough: with a memory store, a log file alone still gives a screenshot
    // folder.
    r.dataDirWritten = !r.savedData.empty() || !r.logFile.empty();
    return r;
}

std::string screenshotDir(game::GameApp& app) {
    const StorageReport r = storageReport(app);
    return r.dataDirWritten ? r.dataDir + "/screenshots" : std::string();
}

void printStartupBanner(game::GameApp& app, std::ostream& out, bool screenshots) {
    const StorageReport r = storageReport(app);
    out << "Data directory: ";
    if (r.dataDir.empty())
        out << "(none; memory only)";
    else
        out << r.dataDir << (r.dataDirWritten ? "" : " (cannot be written; memory only)");
    out << "\nSaved data: ";
    if (!r.savedData.empty())
        out << r.savedData;
    else if (!r.readOnlyData.empty())
        out << r.readOnlyData << " (read-only: " << r.readOnlyReason
            << "; changes are not saved this run)";
    else
        out << "(memory only)";
    out << "\nLog: " << (r.logFile.empty() ? "(no file; console only)" : r.logFile) << "\n";
    if (screenshots) {
        const std::string shots = r.dataDirWritten ? r.dataDir + "/screenshots" : std::string();
        out << "Screenshots (F12): " << (shots.empty() ? "(off)" : shots) << "\n";
    }
    out << "Content: " << app.contentDir() << "\n";
}

}  // namespace jb::app

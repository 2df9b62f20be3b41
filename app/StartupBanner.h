#pragma once
// The lines the desktop app and a verbose headless run print at start-up: where saved data, the
// log and screenshots really go (a data directory that cannot be written is named as such, and
// what falls back to memory says so), and where content is read from.

#include <ostream>
#include <string>

namespace jb::game {
class GameApp;
}

namespace jb::app {

struct StorageReport {
    /// The data directory chosen (empty when none could be had).
    std::string dataDir;
    /// True when saved data or the log file reach the data directory.
    bool dataDirWritten = false;
    /// The preference store's file; empty when saved data is kept in memory only.
    std::string savedData;
    /// The preference store's file when it was read but is not written this run (another copy
    /// of the game holds it, the disk is full or failing), and why; empty otherwise.
    std::string readOnlyData;
    std::string readOnlyReason;
    /// The log file; empty when the log is not written to a file.
    std::string logFile;
};

/// Reports what app actually writes where, after it has been made.
StorageReport storageReport(game::GameApp& app);

/// Prints the banner. screenshots: whether the run saves screenshots (the desktop's F12) into
/// the data directory's "screenshots" folder.
void printStartupBanner(game::GameApp& app, std::ostream& out, bool screenshots);

/// The screenshot folder of app, or empty when the data directory is not written.
std::string screenshotDir(game::GameApp& app);

}  // namespace jb::app

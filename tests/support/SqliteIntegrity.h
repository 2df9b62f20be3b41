#pragma once
// SQLite's own verdict on a saved-data file, for the crash-safety tools.

#include <sqlite3.h>

#include <string>

namespace jb::test {

/// The first line of PRAGMA integrity_check on the file at path ("ok" when it is sound), or
/// "cannot open".
inline std::string sqliteIntegrity(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

}  // namespace jb::test

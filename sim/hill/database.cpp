#include "sim/hill/database.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace sim::hilldb {
namespace {

// Does the file start as every SQLite database does? Then a file SQLite calls no database is a
// damaged one; else it is some other kind of file.
bool HasDatabaseHeader(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char header[16] = {};
    const size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    return got == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

}  // namespace

Database::Database(const std::string& path, const std::string& uri, int flags,
                   bool checkpointOnClose)
    : path_(path) {
    const int code = sqlite3_open_v2(uri.c_str(), &db_, flags | SQLITE_OPEN_URI, nullptr);
    if (code != SQLITE_OK) {
        const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close(db_);
        db_ = nullptr;
        throw HillError(HillError::Kind::Failed, path + ": cannot open: " + reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 10000);
    // The log is folded into the file when it grows past SQLite's limit (1,000 pages), not at
    // every close: a fold syncs the log and the file, and two syncs cost more than a push of a
    // small hill plays. So the log and its index stay beside the hill between runs.
    if (!checkpointOnClose) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // With the write-ahead log, NORMAL syncs at checkpoints only: a commit survives any end of
    // the process (SIGKILL too), and only a crash of the whole system may lose the last ones.
    sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    // A hill of thousands of members holds millions of pairs: its pages are read from memory.
    sqlite3_exec(db_, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        sqlite3_close(db_);
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

Database::~Database() {
    sqlite3_close(db_);
}

void Database::Exec(const char* sql) {
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) Fail(code);
}

void Database::Fail(int code) const {
    const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw BusyError(path_ + ": " + reason);
        case SQLITE_NOTADB:
            if (!HasDatabaseHeader(path_))
                throw HillError(HillError::Kind::NotAHill, path_ + " is not a hill");
            [[fallthrough]];
        case SQLITE_CORRUPT:
            throw HillError(HillError::Kind::Damaged, path_ + " is damaged: " + reason);
        case SQLITE_READONLY:
            throw HillError(HillError::Kind::ReadOnly, path_ + " is read-only");
        default:
            throw HillError(HillError::Kind::Failed, path_ + ": " + reason);
    }
}

Statement::Statement(const Database& db, const char* sql) : db_(db) {
    const int code = sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr);
    if (code != SQLITE_OK) db.Fail(code);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, int64_t value) {
    Reset();
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, const std::string& text) {
    Reset();
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindBlob(int index, const std::string& bytes) {
    Reset();
    // A zero-length blob is a blob still, not NULL.
    sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindNull(int index) {
    Reset();
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::Step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) {
        done_ = false;
        return true;
    }
    sqlite3_reset(stmt_);
    done_ = true;
    if (code == SQLITE_DONE) return false;
    db_.Fail(code);
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    if (!done_) sqlite3_reset(stmt_);
    done_ = true;
}

int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text == nullptr
               ? std::string()
               : std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string Statement::Blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return bytes == nullptr
               ? std::string()
               : std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string FileUri(const std::string& path, const std::string& query) {
    std::string uri = "file:";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '%' || u == '?' || u == '#' || u < 0x20 || u >= 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            uri += hex;
        } else {
            uri += c;
        }
    }
    if (!query.empty()) uri += "?" + query;
    return uri;
}

}  // namespace sim::hilldb

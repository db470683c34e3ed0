#pragma once
// A thin owner of an SQLite connection and its statements for the hill, internal to the library:
// every failure is thrown, SQLITE_BUSY as BusyError (for the push's own retry) and the rest as
// sim::HillError naming the file.
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "sim/hill/hill.h"

namespace sim::hilldb {

// Another connection holds the lock for longer than the busy timeout.
struct BusyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Database {
  public:
    Database() = default;
    // Opens `uri` (an SQLite file: URI) with `flags`; `path` names the file in messages. Without
    // `checkpointOnClose` the write-ahead log stays beside the file when the connection closes.
    Database(const std::string& path, const std::string& uri, int flags,
             bool checkpointOnClose = false);
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    ~Database();

    sqlite3* Handle() const { return db_; }
    const std::string& Path() const { return path_; }
    void Exec(const char* sql);
    // Throws for `code` (an SQLite result that is not OK, ROW or DONE).
    [[noreturn]] void Fail(int code) const;

  private:
    sqlite3* db_ = nullptr;
    std::string path_;
};

class Statement {
  public:
    Statement(const Database& db, const char* sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, const std::string& text);
    Statement& BindBlob(int index, const std::string& bytes);
    Statement& BindNull(int index);
    // True while a row is there; false when done. Statements are reset before each first step.
    bool Step();
    // Steps once and resets, for a statement that returns nothing.
    void Run();
    void Reset();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;
    bool IsNull(int column) const;

  private:
    const Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool done_ = true;
};

// A file: URI of a path, with `query` ("mode=ro&immutable=1") after it.
std::string FileUri(const std::string& path, const std::string& query);

}  // namespace sim::hilldb

/*
 * Serves reads from maps and uses SQLite to make them durable. Opening loads the table into
 * committed_, setters only record changes in pending_ and clear_pending_, and flush() writes these
 * in one transaction, merging them into committed_ after the commit. When the file cannot be used
 * the store falls back to a database in memory, and failing that to the maps alone. StoreOpening
 * takes the folder lock before the file is opened, then hands store and lock together to the
 * engine module.
 */
#include "platform/store/key_value_store.h"

#include <SDL.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include "platform/engine/log.h"

namespace mnau::platform {

namespace {

// The value column has no declared type, so SQLite converts nothing: a double 2.0 comes back as a
// double and not as the integer 2. The type checks of the getters depend on this.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

std::string sqlite_message(sqlite3* db, int rc) {
  // With a connection the text describes its latest failed call, so fetch it before closing or
  // running another statement.
  const char* m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return m ? m : sqlite3_errstr(rc);
}

// Errors that say the file's contents are bad, as opposed to it being locked,
// read-only or on a full disk (which must never make us move a good file aside).
bool is_corruption(int rc) {
  // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xff gives 11, SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Local time in whole seconds. Two calls within one second give the same text, which aside_name
// resolves with a counter.
std::string timestamp_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// A name next to the file that nothing uses yet.
std::filesystem::path aside_name(const std::filesystem::path& file) {
  std::string stamp = file.string() + ".corrupt-" + timestamp_now();
  std::filesystem::path p = stamp;
  for (int n = 2; std::filesystem::exists(p); ++n) p = stamp + "-" + std::to_string(n);
  return p;
}

// Runs a statement without results.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Takes the pointer by reference to null it, so closing twice does not finalize a statement twice.
void finalize(sqlite3_stmt*& s) {
  if (s) sqlite3_finalize(s);
  s = nullptr;
}

}  // namespace

KeyValueStore::KeyValueStore(const std::filesystem::path& file) : file_(file) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);

  bool corrupt = false;
  std::optional<std::string> err = open_database(file_.string().c_str(), &corrupt);
  if (!err) return;

  if (!corrupt) {
    // Logged before the fallback, which clears file_ and would leave the message without a path.
    log::error("store: cannot open " + file_.string() + " (" + *err +
               "); progress of this run is kept in memory only");
    open_in_memory_fallback();
    return;
  }

  // Keep the unreadable file (and its journal) for inspection, then start afresh.
  std::filesystem::path aside = aside_name(file_);
  // open_database closes the connection on each failure path, so this store no longer has the file
  // open when it is renamed.
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    log::error("store: " + file_.string() + " is not a readable database (" + *err +
               ") and cannot be moved aside (" + ec.message() +
               "); progress of this run is kept in memory only");
    open_in_memory_fallback();
    return;
  }
  // SQLite finds these files by the database name plus suffix. Moving them under the new name
  // keeps them paired with the old data and away from the fresh database.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = file_.string() + suffix;
    if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, aside.string() + suffix, ec);
  }
  moved_aside_to_ = aside;
  log::error("store: " + file_.string() + " is not a readable database (" + *err + "); moved it to " +
             aside.string() + " and started a fresh store");

  // A second failure of any kind goes to memory; nothing is moved aside twice.
  err = open_database(file_.string().c_str(), &corrupt);
  if (err) {
    log::error("store: cannot create " + file_.string() + " (" + *err +
               "); progress of this run is kept in memory only");
    open_in_memory_fallback();
  }
}

KeyValueStore::KeyValueStore(InMemory) { open_in_memory_fallback(); }

std::unique_ptr<KeyValueStore> KeyValueStore::in_memory() {
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(InMemory{}));
}

KeyValueStore::~KeyValueStore() {
  // A failure here has been logged by flush(), but the pending changes end with the object.
  if (has_pending_writes()) flush();
  close_database();
}

void KeyValueStore::open_in_memory_fallback() {
  close_database();
  // An empty file_ is what makes persistent() report false.
  file_.clear();
  bool corrupt = false;
  if (auto err = open_database(":memory:", &corrupt)) {
    // Only when SQLite itself cannot run; the store then lives in the maps alone.
    log::error("store: cannot open a store in memory (" + *err + ")");
    // With db_ null, flush() just merges the pending changes into committed_.
    close_database();
  }
}

// On success returns nullopt with the table loaded and the statements prepared. On failure returns
// the error text with the connection closed; looks_corrupt then tells the constructor whether the
// file should be moved aside.
std::optional<std::string> KeyValueStore::open_database(const char* name, bool* looks_corrupt) {
  *looks_corrupt = false;
  committed_.clear();
  // NOMUTEX leaves the connection without its own mutex: the store may be handed from one thread
  // to another, but two threads must not use it at the same time.
  int rc =
      sqlite3_open_v2(name, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](int code) -> std::optional<std::string> {
    // The message is read before close_database() drops the connection. The close is needed even
    // after a failed open, since SQLite usually hands back a handle then too.
    std::string m = sqlite_message(db_, code);
    *looks_corrupt = is_corruption(code);
    close_database();
    return m;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_extended_result_codes(db_, 1);

  // Reading the journal mode is the first read of the header: a foreign file fails here.
  if ((rc = exec(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
  // In WAL mode FULL syncs the journal at each commit; with NORMAL a power loss could undo the
  // latest commits.
  if ((rc = exec(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);

  {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    // Copied because finalizing the statement frees the column text.
    std::string detail = text ? reinterpret_cast<const char*>(text) : "";
    bool ok = detail == "ok";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
    // Damage arrives as an ordinary result row, not as an error code, so is_corruption() could not
    // see it and the flag is set by hand.
    if (!ok) {
      close_database();
      *looks_corrupt = true;
      return "integrity check: " + detail;
    }
  }
  // IF NOT EXISTS accepts an existing kv table whatever its columns are; the SELECT below is what
  // notices missing ones.
  if ((rc = exec(db_, kSchema)) != SQLITE_OK) return fail(rc);

  {
    sqlite3_stmt* all = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM kv", -1, &all, nullptr);
    if (rc != SQLITE_OK) {
      // A database of some other program: not ours to write into.
      close_database();
      *looks_corrupt = true;
      return "unexpected layout of table kv";
    }
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(all, 0)));
      switch (sqlite3_column_type(all, 1)) {
        case SQLITE_INTEGER: committed_[key] = static_cast<int64_t>(sqlite3_column_int64(all, 1)); break;
        case SQLITE_FLOAT: committed_[key] = sqlite3_column_double(all, 1); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          // SQLite gives a null pointer for a blob of length zero, which std::string must not be
          // built from.
          const void* p = sqlite3_column_blob(all, 1);
          int n = sqlite3_column_bytes(all, 1);
          committed_[key] = std::string(p ? static_cast<const char*>(p) : "", static_cast<size_t>(n));
          break;
        }
        default: break;  // NULL: never written by us
      }
    }
    // Finalized before fail() can run, because sqlite3_close refuses to close a connection that
    // still has open statements.
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) return fail(rc);
  }

  // Prepared once and reused by each flush. BEGIN IMMEDIATE asks for the write lock at the start,
  // so a busy file fails before a row has been changed.
  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } statements[] = {
      {&upsert_,
       "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&erase_, "DELETE FROM kv WHERE key = ?1"},
      {&erase_all_, "DELETE FROM kv"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (auto& s : statements)
    if ((rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr)) != SQLITE_OK)
      return fail(rc);
  return std::nullopt;
}

void KeyValueStore::close_database() {
  // Statements go first: sqlite3_close would otherwise fail and leave the connection open.
  for (sqlite3_stmt** s : {&upsert_, &erase_, &erase_all_, &begin_, &commit_, &rollback_}) finalize(*s);
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Newest state wins: a pending entry first, then a pending clear, then the loaded rows. With a=1
// committed, delete_all() and then b=2 set, a is missing and b is 2. The pointer refers into the
// maps, so use it before the next change.
const KeyValueStore::Value* KeyValueStore::find(std::string_view key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second ? &*it->second : nullptr;
  if (clear_pending_) return nullptr;
  auto it = committed_.find(key);
  return it == committed_.end() ? nullptr : &it->second;
}

std::optional<int> KeyValueStore::int_value(std::string_view key) const {
  const Value* v = find(key);
  const int64_t* i = v ? std::get_if<int64_t>(v) : nullptr;
  // A stored 3000000000 is above INT32_MAX and reads as nothing instead of wrapping to a negative
  // number.
  if (!i || *i < INT32_MIN || *i > INT32_MAX) return std::nullopt;
  return static_cast<int>(*i);
}

std::optional<std::string> KeyValueStore::string_value(std::string_view key) const {
  const Value* v = find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  if (!s) return std::nullopt;
  return *s;
}

int KeyValueStore::get_int(std::string_view key, int default_value) const {
  return int_value(key).value_or(default_value);
}

// Floats are stored as doubles, which hold each float value exactly. An integer 3 is not converted
// and gives the default.
float KeyValueStore::get_float(std::string_view key, float default_value) const {
  const Value* v = find(key);
  const double* d = v ? std::get_if<double>(v) : nullptr;
  return d ? static_cast<float>(*d) : default_value;
}

std::string KeyValueStore::get_string(std::string_view key, std::string_view default_value) const {
  auto s = string_value(key);
  return s ? std::move(*s) : std::string(default_value);
}

bool KeyValueStore::has_key(std::string_view key) const { return find(key) != nullptr; }

std::vector<std::string> KeyValueStore::keys() const {
  std::vector<std::string> out;
  // Keys with a pending entry are left to the second loop, which avoids duplicates and drops
  // deletions. Committed a and b with b deleted and c set pending gives a, c.
  if (!clear_pending_)
    for (const auto& [key, value] : committed_)
      if (!pending_.count(key)) out.push_back(key);
  for (const auto& [key, value] : pending_)
    if (value) out.push_back(key);
  std::sort(out.begin(), out.end());
  return out;
}

void KeyValueStore::set(std::string_view key, Value value) {
  auto it = pending_.find(key);
  if (it == pending_.end())
    pending_.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
}

void KeyValueStore::set_int(std::string_view key, int value) { set(key, static_cast<int64_t>(value)); }
void KeyValueStore::set_float(std::string_view key, float value) { set(key, static_cast<double>(value)); }
void KeyValueStore::set_string(std::string_view key, std::string_view value) { set(key, std::string(value)); }

// Records a deletion even for a key that was never stored; the DELETE then simply matches no row.
void KeyValueStore::delete_key(std::string_view key) {
  auto it = pending_.find(key);
  if (it == pending_.end())
    pending_.emplace(std::string(key), std::nullopt);
  else
    it->second = std::nullopt;
}

// Earlier pending writes are dropped since the clear covers them. Writes made afterwards collect
// in pending_ and must be applied after the clear, an order that find() and flush() both follow.
void KeyValueStore::delete_all() {
  pending_.clear();
  clear_pending_ = true;
}

bool KeyValueStore::flush() {
  if (!has_pending_writes()) return true;
  // Moves the values out of pending_, so it may run only once the commit has succeeded; a failed
  // flush needs them again for the next try.
  auto apply = [this] {
    if (clear_pending_) committed_.clear();
    for (auto& [key, value] : pending_) {
      if (value)
        committed_[key] = std::move(*value);
      else
        committed_.erase(key);
    }
    pending_.clear();
    clear_pending_ = false;
  };
  if (!db_) {  // no SQLite at all: keep the values for this run
    apply();
    return true;
  }

  // The reset readies the statement for its next use, and clearing the bindings drops pointers
  // into pending_. The step's own code is kept because it tells whether the write worked.
  auto run = [this](sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
  };
  int rc = run(begin_);
  if (rc == SQLITE_OK && clear_pending_) rc = run(erase_all_);
  for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
    const std::string& key = it->first;
    if (!it->second) {
      // SQLITE_STATIC makes SQLite use the bytes without copying them. They belong to pending_,
      // which stays unchanged until apply().
      sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      rc = run(erase_);
      continue;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const Value& v = *it->second;
    if (auto* i = std::get_if<int64_t>(&v))
      sqlite3_bind_int64(upsert_, 2, *i);
    else if (auto* d = std::get_if<double>(&v))
      sqlite3_bind_double(upsert_, 2, *d);
    else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_text64(upsert_, 2, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    rc = run(upsert_);
  }
  if (rc == SQLITE_OK) rc = run(commit_);
  if (rc != SQLITE_OK) {
    std::string m = sqlite_message(db_, rc);
    // A transaction is open only when autocommit is off: BEGIN may have failed, or SQLite may have
    // rolled back by itself, as it can on a full disk. The message is taken first because a
    // rollback would replace it.
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    log::error("store: saving to " + (file_.empty() ? std::string("memory") : file_.string()) + " failed (" +
               m + "); the changes stay pending");
    return false;
  }
  apply();
  return true;
}

StoreOpening::StoreOpening(const EngineConfig& config) {
  // dir_ stays empty for a headless engine without a folder and when SDL finds none. Empty means
  // no lock and a store in memory.
  if (!config.data_dir.empty()) {
    dir_ = config.data_dir;
  } else if (!config.headless) {
    if (char* pref = SDL_GetPrefPath("mnau", "mnau")) {
      dir_ = pref;
      SDL_free(pref);
    } else {
      log::error(std::string("store: no user data folder (") + SDL_GetError() +
                 "); progress of this run is kept in memory only");
    }
  }
  // First: a second copy never opens the file.
  if (!dir_.empty()) lock_ = std::make_unique<DataFolderLock>(dir_);
}

// Members are destroyed in reverse order, so a store that was not installed commits and closes
// before its lock is released.
StoreOpening::~StoreOpening() = default;

// store_ is not guarded, so a call on another thread must have finished before install() runs.
void StoreOpening::open() {
  if (store_) return;
  store_ = dir_.empty() ? KeyValueStore::in_memory() : std::make_unique<KeyValueStore>(dir_ / kStoreFileName);
}

KeyValueStore& StoreOpening::install(Engine& engine) {
  if (auto* m = engine.module<StoreModule>()) return m->store();
  open();
  return engine.add_module(std::make_unique<StoreModule>(std::move(store_), std::move(lock_))).store();
}

KeyValueStore& install_store(Engine& engine) {
  // Checked before StoreOpening is built, because its constructor takes the folder lock. flock
  // treats a second open of the file as a rival even within one process, so this would throw
  // StoreInUse.
  if (auto* m = engine.module<StoreModule>()) return m->store();
  StoreOpening opening(engine.config());
  return opening.install(engine);
}

KeyValueStore& key_value_store(Engine& engine) { return install_store(engine); }

std::string integrity_check(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  // Read-write without create: a journal left by a killed writer is rolled back or
  // checkpointed first, as the game's own open would.
  int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::string result;
  if (rc == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
      // A damaged file can yield several rows, which are joined with "; ".
      while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
        const unsigned char* line = sqlite3_column_text(check, 0);
        result += (result.empty() ? "" : "; ") + std::string(line ? reinterpret_cast<const char*>(line) : "");
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(check);
  }
  // Replaces lines gathered before an error, and runs before the close because the message comes
  // from the connection.
  if (rc != SQLITE_OK) result = "cannot check " + file.string() + ": " + sqlite_message(db, rc);
  sqlite3_close(db);
  return result;
}

}  // namespace mnau::platform

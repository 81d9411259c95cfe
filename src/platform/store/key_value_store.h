#pragma once
// The player's persistent key-value store: integers, floats and texts by key, kept in
// one SQLite file in the user's data folder.
//
// Writes are pending until flush(), which commits all of them in one transaction
// (WAL journal, synchronous FULL), so a kill at any moment leaves either everything
// before the flush or everything after it. Reads see pending writes. A file that is
// not a readable database is moved aside (never overwritten) and a fresh store starts.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/store/data_folder_lock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mnau::platform {

class KeyValueStore {
 public:
  // Opens or creates the store in this file (its folder is created if needed).
  explicit KeyValueStore(const std::filesystem::path& file);
  // A store that keeps nothing after it is closed (headless runs without a data folder).
  static std::unique_ptr<KeyValueStore> in_memory();
  // Commits what is still pending, as a quitting application would.
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // A key holding a value of another type reads as missing (the default).
  int get_int(std::string_view key, int default_value = 0) const;
  float get_float(std::string_view key, float default_value = 0) const;
  std::string get_string(std::string_view key, std::string_view default_value = {}) const;
  bool has_key(std::string_view key) const;
  // The value when the key holds one of this type (an integer within int32): nothing
  // for a missing key or a value of another type, which callers may report as damage.
  std::optional<int> int_value(std::string_view key) const;
  std::optional<std::string> string_value(std::string_view key) const;
  // Every key that has a value, pending writes included, in sorted order.
  std::vector<std::string> keys() const;

  void set_int(std::string_view key, int value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);
  void delete_key(std::string_view key);
  void delete_all();

  // Commits every pending write in one transaction. False (with an error line, the
  // writes still pending) when the file cannot be written.
  bool flush();
  bool has_pending_writes() const { return clear_pending_ || !pending_.empty(); }

  // The database file; empty for a store in memory.
  const std::filesystem::path& file() const { return file_; }
  bool persistent() const { return !file_.empty(); }
  // Where an unreadable file found at open was moved to.
  const std::optional<std::filesystem::path>& moved_aside_to() const { return moved_aside_to_; }

 private:
  struct InMemory {};
  explicit KeyValueStore(InMemory);
  using Value = std::variant<int64_t, double, std::string>;
  // nullopt: the key is deleted by the pending writes.
  using Pending = std::optional<Value>;

  // Opens file_ and loads its contents; returns an error text or nothing.
  std::optional<std::string> open_database(const char* name, bool* looks_corrupt);
  void open_in_memory_fallback();
  void close_database();
  const Value* find(std::string_view key) const;
  void set(std::string_view key, Value value);

  std::filesystem::path file_;
  std::optional<std::filesystem::path> moved_aside_to_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* erase_all_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::map<std::string, Value, std::less<>> committed_;
  std::map<std::string, Pending, std::less<>> pending_;
  bool clear_pending_ = false;
};

// The store as an engine module, so every component reaches the same one. A store on
// disk comes with the lock on its folder, released after the store's last commit.
class StoreModule : public EngineModule {
 public:
  explicit StoreModule(std::unique_ptr<KeyValueStore> store, std::unique_ptr<DataFolderLock> lock = nullptr)
      : lock_(std::move(lock)), store_(std::move(store)) {}
  KeyValueStore& store() { return *store_; }

 private:
  std::unique_ptr<DataFolderLock> lock_;
  std::unique_ptr<KeyValueStore> store_;
};

// SQLite's full integrity check of a store file that no one has open: "ok", or what is
// wrong with it (also when it cannot be opened at all).
std::string integrity_check(const std::filesystem::path& file);

// File name of the store inside the data folder.
inline constexpr const char* kStoreFileName = "store.sqlite";

// Opens the store for this engine: in config.data_dir when given, else in SDL's
// per-user folder; a headless engine without a data folder gets a store in memory.
// Throws StoreInUse, before anything is read or written, when another running copy of
// the game holds that folder.
KeyValueStore& install_store(Engine& engine);

// install_store in two steps, so the file can be opened on another thread while the
// caller does other work: the constructor finds the folder and takes its lock (throws
// StoreInUse, as install_store does), open() opens the file (any thread, once),
// install() adds the store module (the engine's thread; opens first if open() was not
// called).
class StoreOpening {
 public:
  explicit StoreOpening(const EngineConfig& config);
  ~StoreOpening();
  StoreOpening(const StoreOpening&) = delete;
  StoreOpening& operator=(const StoreOpening&) = delete;
  void open();
  KeyValueStore& install(Engine& engine);

 private:
  std::filesystem::path dir_;  // empty: a store in memory
  std::unique_ptr<DataFolderLock> lock_;
  std::unique_ptr<KeyValueStore> store_;
};
// The engine's store, installed on first use.
KeyValueStore& key_value_store(Engine& engine);

}  // namespace mnau::platform

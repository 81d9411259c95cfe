/*
 * Exercises a key-value store kept in an SQLite file, from plain round trips to killed processes,
 * damaged files and folders already in use. A write first sits in the store as pending, where
 * reads of the same store see it, and reaches the file on a flush or when the store closes. Tests
 * therefore close a store, often by leaving a scope, and open another on the same path to see what
 * really got to disk. The fixture gives a test its own folder and collects log lines in place of
 * the normal sink.
 */
#include "platform/store/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/engine/log.h"

namespace mnau::platform {
namespace {

namespace fs = std::filesystem;

// The log sink captures this fixture's address, so it must be put back before the fixture goes
// away; TearDown does that first and then deletes the folder.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart, and the counter separates
    // the tests within one process.
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("mnau-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_sink_ = log::set_sink([this](LogLevel level, std::string_view m) {
      lines_.push_back({level, std::string(m)});
    });
  }
  void TearDown() override {
    log::set_sink(old_sink_);
    fs::remove_all(dir_);
  }
  fs::path file() const { return dir_ / "store.sqlite"; }
  std::vector<fs::path> files_in_dir() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir_)) out.push_back(e.path());
    return out;
  }
  static std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
  log::Sink old_sink_;
};

// A long text in the shape of the saved per-level arrays (Base64 of 2801 bytes).
std::string long_base64_text(char seed) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  // Stepping by 7, which shares no factor with 64, visits all 64 characters before repeating; the
  // seed only shifts the starting point. 2801 bytes make 934 groups of four, 3736 characters, and
  // the last group holds two bytes, hence the single '=' at the end.
  for (int i = 0; i < 3736; ++i) s += alphabet[(i * 7 + seed) % 64];
  s[3735] = '=';
  return s;
}

TEST_F(StoreTest, ValuesRoundTripThroughTheFile) {
  const std::string big = long_base64_text(3);
  // Used as key and as value: pasted into an SQL statement unescaped, the quote would end the
  // literal and the rest would run as a command.
  const std::string nasty = "x'); DROP TABLE kv; --";
  {
    KeyValueStore store(file());
    store.set_int("peniaze", 1250);
    store.set_int("min", INT_MIN);
    store.set_int("max", INT_MAX);
    store.set_float("ratio", -0.3125f);
    store.set_string("pole_score", big);
    store.set_string("empty", "");
    store.set_string("unicode", "mačka ☺");
    store.set_string(nasty, nasty);
    // Pending writes are visible before the flush.
    EXPECT_EQ(store.get_int("peniaze"), 1250);
    EXPECT_EQ(store.get_string("pole_score"), big);
    EXPECT_TRUE(store.has_key("empty"));
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(store.has_pending_writes());
  }
  KeyValueStore store(file());
  EXPECT_EQ(store.get_int("peniaze"), 1250);
  EXPECT_EQ(store.get_int("min"), INT_MIN);
  EXPECT_EQ(store.get_int("max"), INT_MAX);
  EXPECT_EQ(store.get_float("ratio"), -0.3125f);
  EXPECT_EQ(store.get_string("pole_score"), big);
  EXPECT_TRUE(store.has_key("empty"));
  EXPECT_EQ(store.get_string("empty", "default"), "");
  EXPECT_EQ(store.get_string("unicode"), "mačka ☺");
  EXPECT_EQ(store.get_string(nasty), nasty);
  EXPECT_FALSE(store.has_key("levelka"));
  EXPECT_EQ(store.get_int("levelka", 7), 7);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(StoreTest, AValueOfAnotherTypeReadsAsTheDefault) {
  KeyValueStore store(file());
  store.set_string("text", "12");
  store.set_int("number", 12);
  store.set_float("fraction", 0.5f);
  ASSERT_TRUE(store.flush());
  // No conversion takes place in either direction: the text "12" is not parsed, and the integer 12
  // is not widened to a float.
  EXPECT_EQ(store.get_int("text", -1), -1);
  EXPECT_EQ(store.get_float("number", -1), -1);
  EXPECT_EQ(store.get_string("fraction", "none"), "none");
  EXPECT_EQ(store.get_int("fraction", -1), -1);
  EXPECT_TRUE(store.has_key("text"));
  // The typed look-ups tell a value of another type from a value.
  EXPECT_EQ(store.int_value("text"), std::nullopt);
  EXPECT_EQ(store.int_value("number"), 12);
  EXPECT_EQ(store.string_value("number"), std::nullopt);
  EXPECT_EQ(store.string_value("text"), "12");
  EXPECT_EQ(store.int_value("missing"), std::nullopt);
  // A later write may change a key's type.
  store.set_int("text", 3);
  EXPECT_EQ(store.get_int("text"), 3);
}

TEST_F(StoreTest, DeletesArePendingUntilFlushLikeEveryOtherWrite) {
  {
    KeyValueStore store(file());
    store.set_int("a", 1);
    store.set_int("b", 2);
    store.set_int("c", 3);
    ASSERT_TRUE(store.flush());

    store.delete_key("a");
    EXPECT_FALSE(store.has_key("a"));
    // b is already in the file, so the pending delete-all has to hide it from reads before
    // anything is flushed.
    store.delete_all();
    EXPECT_FALSE(store.has_key("b"));
    store.set_int("c", 30);  // written after the delete-all: survives it
    store.set_int("d", 4);
    EXPECT_EQ(store.get_int("c"), 30);
    ASSERT_TRUE(store.flush());
  }
  KeyValueStore store(file());
  EXPECT_FALSE(store.has_key("a"));
  EXPECT_FALSE(store.has_key("b"));
  EXPECT_EQ(store.get_int("c"), 30);
  EXPECT_EQ(store.get_int("d"), 4);

  // Deleting and then writing a key again within one flush keeps the write.
  store.delete_key("d");
  // d is 4 in the file at this point; replaying the delete after the write would lose the 40.
  store.set_int("d", 40);
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(KeyValueStore(file()).get_int("d"), 40);
}

TEST_F(StoreTest, AClosingStoreCommitsWhatIsPending) {
  { KeyValueStore(file()).set_int("rating", 1); }
  EXPECT_EQ(KeyValueStore(file()).get_int("rating"), 1);
}

// Runs body in a child process, waits until it reports that it is done, then kills
// it with SIGKILL: no destructor, no exit handler, no chance to tidy up.
void run_then_kill(const std::function<void()>& body) {
  // The pipe carries one byte from child to parent as the ready signal. The ASSERT macros return
  // from this helper only; the calling test goes on after a failure.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    body();
    char c = 'r';
    // _exit leaves without destructors or exit handlers, so the child never runs the parent's test
    // teardown on the shared folder.
    if (write(fds[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  // With the parent's copy of the write end closed, a child that dies early makes read return 0
  // instead of blocking for good.
  close(fds[1]);
  char c = 0;
  ASSERT_EQ(read(fds[0], &c, 1), 1) << "child died before it was ready";
  close(fds[0]);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  // Waiting for the child to be reaped makes sure it is gone before the caller opens the same file
  // again.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(StoreTest, AKillBeforeTheFlushLosesThePendingWritesAndAfterItKeepsThem) {
  const std::string big = long_base64_text(9);
  {
    KeyValueStore store(file());
    store.set_int("levelka", 5);
    ASSERT_TRUE(store.flush());
  }
  run_then_kill([&] {
    // Never destroyed: the process dies with it.
    auto* store = new KeyValueStore(file());
    store->set_int("levelka", 6);
    store->set_string("pole_score", big);
    store->flush();
    store->set_int("levelka", 7);  // pending at the kill
    store->set_int("peniaze", 100);
    store->delete_key("pole_score");
  });
  KeyValueStore store(file());
  // 6 was flushed and 7 was not; the unflushed delete of pole_score is lost in the same way.
  EXPECT_EQ(store.get_int("levelka"), 6);
  EXPECT_EQ(store.get_string("pole_score"), big);
  EXPECT_FALSE(store.has_key("peniaze"));

  run_then_kill([&] {
    auto* other = new KeyValueStore(file());
    other->delete_all();  // pending only
  });
  EXPECT_EQ(KeyValueStore(file()).get_int("levelka"), 6);
}

TEST_F(StoreTest, TheIntegrityCheckPassesAWrittenStoreAndNamesADamagedOne) {
  {
    KeyValueStore store(file());
    // Ten values of 3736 characters come to about 37,000 bytes, so the middle of the file falls
    // among them. The closing scope commits them.
    for (char c = 'a'; c <= 'j'; ++c) store.set_string(std::string("pole_") + c, long_base64_text(c));
  }
  EXPECT_EQ(integrity_check(file()), "ok");
  {
    // Scribble over the middle of the file, where the values' pages are.
    std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(fs::file_size(file()) / 2));
    f << std::string(3000, '\x5a');
  }
  EXPECT_NE(integrity_check(file()), "ok");
  EXPECT_NE(integrity_check(dir_ / "missing.sqlite").find("cannot check"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "missing.sqlite")) << "checking creates nothing";
}

TEST_F(StoreTest, AFileThatIsNotADatabaseIsMovedAsideAndAFreshStoreStarts) {
  const std::string garbage = "this is not a database, but a player's file must survive it\n";
  for (int round = 0; round < 2; ++round) {  // twice within a second: two distinct names
    { std::ofstream(file(), std::ios::binary) << garbage << round; }
    lines_.clear();
    KeyValueStore store(file());
    ASSERT_TRUE(store.moved_aside_to().has_value());
    const fs::path aside = *store.moved_aside_to();
    EXPECT_EQ(read_all(aside), garbage + std::to_string(round));
    EXPECT_NE(aside.filename().string().find("store.sqlite.corrupt-"), std::string::npos) << aside;
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].first, LogLevel::error);
    EXPECT_NE(lines_[0].second.find("is not a readable database"), std::string::npos) << lines_[0].second;
    EXPECT_NE(lines_[0].second.find(aside.string()), std::string::npos) << lines_[0].second;

    EXPECT_TRUE(store.persistent());
    EXPECT_FALSE(store.has_key("levelka"));
    store.set_int("levelka", 1);
    ASSERT_TRUE(store.flush());
  }
  EXPECT_EQ(KeyValueStore(file()).get_int("levelka"), 1);
  int aside_files = 0;
  for (const fs::path& p : files_in_dir())
    aside_files += p.filename().string().find(".corrupt-") != std::string::npos;
  // Two files prove that the second move did not overwrite the first.
  EXPECT_EQ(aside_files, 2);
}

TEST_F(StoreTest, ADatabaseOfAnotherLayoutIsNotWrittenInto) {
  {
    KeyValueStore store(file());
    store.set_int("x", 1);
  }
  // Another program's table under the same name.
  const std::string command =
      "sqlite3 '" + file().string() + "' 'DROP TABLE kv; CREATE TABLE kv (a INTEGER);'";
  // A non-zero exit, for instance when the shell cannot find the tool, skips the test, since the
  // foreign table may not have been created then.
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "sqlite3 command line tool not available";
  KeyValueStore store(file());
  // The file is a valid database here; the different columns of kv are enough to have it moved
  // aside.
  ASSERT_TRUE(store.moved_aside_to().has_value());
  EXPECT_FALSE(store.has_key("x"));
  store.set_int("y", 2);
  EXPECT_TRUE(store.flush());
}

// An empty data folder selects a store in memory, as the last part of the next test shows.
EngineConfig headless_config(fs::path data_dir) {
  EngineConfig c;
  c.data_dir = std::move(data_dir);
  c.headless = true;
  return c;
}

TEST_F(StoreTest, TheEngineGetsItsStoreFromTheDataFolderOrMemory) {
  {
    Engine e(headless_config(dir_ / "data"));
    KeyValueStore& s = key_value_store(e);
    EXPECT_EQ(&s, &install_store(e));
    EXPECT_EQ(s.file(), dir_ / "data" / kStoreFileName);
    s.set_int("music_volume", -80);
  }
  {
    Engine e(headless_config(dir_ / "data"));
    EXPECT_EQ(key_value_store(e).get_int("music_volume"), -80);
  }
  Engine e(headless_config({}));
  KeyValueStore& s = key_value_store(e);
  EXPECT_FALSE(s.persistent());
  s.set_string("k", "v");
  // flush reports success although there is no file to write to.
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(s.get_string("k"), "v");
}

TEST_F(StoreTest, ASecondStoreOnTheSameFolderIsRefusedBeforeItTouchesTheFile) {
  const fs::path data = dir_ / "data";
  auto first = std::make_unique<Engine>(headless_config(data));
  KeyValueStore& s = key_value_store(*first);
  s.set_int("levelka", 9);
  ASSERT_TRUE(s.flush());
  const std::string bytes = read_all(data / kStoreFileName);

  Engine second(headless_config(data));
  // The refusal must leave no trace: no module in the second engine and the file byte for byte as
  // before.
  EXPECT_THROW(install_store(second), StoreInUse);
  EXPECT_EQ(second.module<StoreModule>(), nullptr);
  EXPECT_EQ(read_all(data / kStoreFileName), bytes);

  // The folder is free again once the first copy has closed its store.
  first.reset();
  Engine third(headless_config(data));
  EXPECT_EQ(key_value_store(third).get_int("levelka"), 9);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(StoreTest, AStoreOpenedOnAnotherThreadHoldsTheFolderFromTheStart) {
  const fs::path data = dir_ / "data";
  {
    Engine e(headless_config(data));
    key_value_store(e).set_int("levelka", 12);
  }
  Engine engine(headless_config(data));
  // Construction takes the folder, open reads the file on whichever thread calls it, and install
  // hands the store to the engine; they run in that order, and the join below guarantees that open
  // is finished first.
  StoreOpening opening(engine.config());
  // The folder is held before the file is opened: a second copy stops at once.
  Engine second(headless_config(data));
  EXPECT_THROW(StoreOpening{second.config()}, StoreInUse);
  std::thread([&] { opening.open(); }).join();
  KeyValueStore& s = opening.install(engine);
  EXPECT_EQ(&s, &key_value_store(engine));
  EXPECT_EQ(s.get_int("levelka"), 12);
  // The hold passes to the engine with the store, so the folder stays taken after install.
  EXPECT_THROW(install_store(second), StoreInUse);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(StoreTest, AKilledCopyLeavesTheFolderFree) {
  const fs::path data = dir_ / "data";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DataFolderLock lock(data);
    char c = lock.held() ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_THROW(DataFolderLock{data}, StoreInUse);

  // Once waitpid returns, the process is gone and with it its hold on the folder, though no
  // destructor ran.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
  DataFolderLock after(data);
  EXPECT_TRUE(after.held());
}

}  // namespace
}  // namespace mnau::platform

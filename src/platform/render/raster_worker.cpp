/*
 * Decodes pictures on one background thread and hands the results back through a queue. submit()
 * puts a job in waiting_, run() takes it, calls make() and puts the outcome in done_, and
 * take_done() collects it. mutex_ guards both queues and the two flags, but is released while a
 * picture is made and while wake_ is called. work_ tells the thread of new jobs or of the end;
 * idle_ tells wait_idle() that nothing waits or runs.
 */
#include "platform/render/raster_worker.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>

namespace mnau::platform {

Color mean_color(SDL_Surface* s) {
  SurfacePtr conv;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    conv.reset(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!conv) return {};
    s = conv.get();
  }
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  // Sampled on a grid of at most 64 x 64 points: cheap even for a full-screen picture.
  double r = 0, g = 0, b = 0, a = 0;
  int nx = std::min(64, s->w), ny = std::min(64, s->h), n = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // Takes the middle of each grid cell: 128 pixels across give x = 1, 3, up to 127, and a
      // picture 3 pixels wide gives 0, 1, 2, so small pictures are read in full.
      int x = (2 * i + 1) * s->w / (2 * nx), y = (2 * j + 1) * s->h / (2 * ny);
      Uint32 p =
          *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
      double pa = ((p >> 24) & 0xFF) / 255.0;
      r += pa * ((p >> 16) & 0xFF) / 255.0;
      g += pa * ((p >> 8) & 0xFF) / 255.0;
      b += pa * (p & 0xFF) / 255.0;
      a += pa;
      ++n;
    }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  // A fully transparent picture has no colour to weigh, and dividing by its alpha sum would divide
  // by zero.
  if (n == 0 || a <= 0) return {1, 1, 1, 0};
  // Colour is divided by the alpha sum but alpha by the sample count: one opaque red and one clear
  // pixel give pure red at alpha 0.5, not a darkened red.
  return {static_cast<float>(r / a), static_cast<float>(g / a), static_cast<float>(b / a),
          static_cast<float>(a / n)};
}

SurfacePtr decode_picture(const std::string& bytes, bool svg, int width, int height, std::string& problem) {
  if (bytes.empty()) {
    problem = "the file is empty";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = svg ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_Load_RW(rw, 0);
  // Neither loader closes the stream.
  if (rw) SDL_RWclose(rw);
  if (!s || s->w <= 0 || s->h <= 0) {
    std::string why = IMG_GetError();
    if (s) SDL_FreeSurface(s);
    problem = "cannot read the picture" + (why.empty() ? std::string() : " (" + why + ")");
    return nullptr;
  }
  return SurfacePtr(s);
}

bool read_file(const std::string& file, std::string& out) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return false;
  Sint64 size = SDL_RWsize(rw);
  // The size is only a hint for reserving memory; SDL gives a negative one when it is unknown, and
  // the loop reads to the end regardless.
  if (size > 0) out.reserve(static_cast<size_t>(size));
  char buf[16384];
  size_t n;
  while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, n);
  SDL_RWclose(rw);
  return true;
}

RasterWorker::RasterWorker(std::function<void()> wake) : wake_(std::move(wake)) {}

// Waiting jobs are dropped, but one already being made is finished first, since join() waits for
// it and for its wake_ call.
RasterWorker::~RasterWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    waiting_.clear();
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// Touches no member of the worker, so it can run without the lock and on two threads at once. A
// failure comes back as a null surface with the reason in problem.
RasterWorker::Done RasterWorker::make(const Job& job) {
  auto t0 = std::chrono::steady_clock::now();
  Done d;
  d.key = job.key;
  d.generation = job.generation;
  std::string read;
  const std::string* bytes = job.bytes.get();
  if (!bytes) {
    if (!read_file(job.file, read)) {
      d.problem = "file not found (" + job.file + ")";
      return d;
    }
    bytes = &read;
  }
  SurfacePtr s = decode_picture(*bytes, job.svg, job.width, job.height, d.problem);
  if (s) d.average = mean_color(s.get());
  d.surface = std::move(s);
  d.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return d;
}

void RasterWorker::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(job));
    // Tested under the lock so that two callers cannot both start a thread; the new thread waits
    // for the mutex until this block ends.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  work_.notify_one();
}

// Removes one job per call, the oldest with this key. A job already being made is not found, and
// its result still arrives in take_done().
bool RasterWorker::cancel(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const Job& j) { return j.key == key; });
  if (it == waiting_.end()) return false;
  waiting_.erase(it);
  // With the last waiting job gone the thread has nothing to finish, so wait_idle() must be woken
  // from here.
  if (waiting_.empty() && !running_) idle_.notify_all();
  return true;
}

void RasterWorker::cancel_all() {
  std::lock_guard lock(mutex_);
  waiting_.clear();
  if (!running_) idle_.notify_all();
}

std::vector<RasterWorker::Done> RasterWorker::take_done() {
  std::lock_guard lock(mutex_);
  std::vector<Done> out;
  out.swap(done_);
  return out;
}

void RasterWorker::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return waiting_.empty() && !running_; });
}

bool RasterWorker::idle() const {
  std::lock_guard lock(mutex_);
  return waiting_.empty() && !running_;
}

void RasterWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
    if (stop_) return;
    Job job = std::move(waiting_.back());
    waiting_.pop_back();
    running_ = true;
    // Released so that submit(), cancel() and take_done() do not have to wait out a slow picture.
    lock.unlock();
    Done d = make(job);
    lock.lock();
    // Stored under the same lock that clears running_, so whoever returns from wait_idle() finds
    // the result in take_done().
    done_.push_back(std::move(d));
    running_ = false;
    if (waiting_.empty()) idle_.notify_all();
    if (wake_) {
      // Called without the lock so that wake_ may use the worker itself; wait_idle() can therefore
      // return before this call is over.
      lock.unlock();
      wake_();
      lock.lock();
    }
  }
}

}  // namespace mnau::platform

#pragma once
// One thread that makes pictures for the texture cache, so a large SVG or a batch of
// thumbnails never holds up a frame: SVG rasterised from its bytes, other images
// decoded, each with its mean colour worked out. The main thread only uploads what is
// done (SDL converts it there, as for a picture made at once: converting here changed
// edge pixels). Jobs wait newest first (the newest request is what the screen shows
// now) and can be taken back while they wait.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/texture.h"

namespace mnau::platform {

// Mean colour of a picture (colour weighted by alpha, and the mean alpha).
Color mean_color(SDL_Surface* s);
// A picture from a file's bytes (an SVG rasterised to width x height, 0 following the
// aspect); null with `problem` set when the bytes are no picture.
SurfacePtr decode_picture(const std::string& bytes, bool svg, int width, int height, std::string& problem);

// A whole file through SDL's RWops; false when it cannot be opened.
bool read_file(const std::string& file, std::string& out);

class RasterWorker {
 public:
  struct Job {
    std::string key;
    std::string path;                          // for the error message
    std::shared_ptr<const std::string> bytes;  // the file's contents, or null:
    std::string file;                          // then read from here
    bool svg = false;
    int width = 0, height = 0;                 // SVG only; 0 follows the aspect
    uint64_t generation = 0;                   // the cache's, when it was asked
  };
  struct Done {
    std::string key;
    uint64_t generation = 0;
    SurfacePtr surface;   // as decoded; null when the picture could not be read
    Color average{};
    std::string problem;  // why not, when surface is null
    double ms = 0;        // time it took, for the trace
  };

  // `wake` is called on the worker thread after each finished job (may be empty).
  explicit RasterWorker(std::function<void()> wake);
  ~RasterWorker();
  RasterWorker(const RasterWorker&) = delete;
  RasterWorker& operator=(const RasterWorker&) = delete;

  void submit(Job job);
  // Takes back a job that has not started; true when it was still waiting.
  bool cancel(const std::string& key);
  void cancel_all();
  // Finished jobs since the last call.
  std::vector<Done> take_done();
  // Blocks until nothing waits or runs (tests, screenshots).
  void wait_idle();
  bool idle() const;

  // The work itself, also used on the main thread when a picture is needed at once.
  static Done make(const Job& job);

 private:
  void run();

  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::condition_variable work_, idle_;
  std::deque<Job> waiting_;  // newest at the back
  std::vector<Done> done_;
  bool running_ = false;     // a job is being made
  bool stop_ = false;
  std::thread thread_;       // started with the first job
};

}  // namespace mnau::platform

// Threads that write pictures as PNG files while the caller goes on. The component and the
// window manager stay on the caller's thread (the caller captures each picture there); only
// the encoding, which touches nothing but the picture it is given, runs on the workers. At
// most a few pictures per worker wait, so memory stays bounded however many pages there are.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hostkit/png_file.h"

namespace host {

class PngWriterPool {
 public:
  // `workers` threads (at least one).
  explicit PngWriterPool(int workers);
  ~PngWriterPool();
  PngWriterPool(const PngWriterPool&) = delete;
  PngWriterPool& operator=(const PngWriterPool&) = delete;

  // Queues the picture for `path`, waiting while the queue is full; `label` names it in a
  // problem report.
  void Write(Picture picture, std::string path, std::string label);
  // A picture whose pixel buffer a written picture left behind, so that capturing the next
  // page touches memory already mapped; an empty one while fewer pictures than queue slots
  // and workers exist, and otherwise one as soon as a worker has written its picture.
  Picture TakeSpare();
  // Has the workers make spare pictures of the size (as many as may ever be in use), so that
  // the caller's captures find their memory ready instead of clearing it themselves.
  void PrepareSpares(int width, int height);
  // Waits until every queued picture is written; the count written, and the first problem
  // (by label order of submission) in *first_problem when one was met.
  int32_t Finish(std::string* first_problem);
  // When the last picture so far was written (or failed); the epoch while none was.
  std::chrono::steady_clock::time_point LastDone();

  // A worker count for this machine: its hardware threads less the caller's, at most 8.
  static int DefaultWorkers();

 private:
  struct Job {
    Picture picture;
    std::string path;
    std::string label;
    int64_t sequence;
  };
  void Work();

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable room_ready_;
  std::deque<Job> queue_;
  std::vector<Picture> spares_;
  size_t capacity_;
  size_t pictures_ = 0;  // pictures made: handed out empty or prepared by a worker
  size_t spare_pixels_ = 0;  // the size of the pictures PrepareSpares asked for; 0: none
  int busy_ = 0;
  bool stopping_ = false;
  int64_t submitted_ = 0;
  int32_t written_ = 0;
  std::chrono::steady_clock::time_point last_done_{};
  int64_t problem_sequence_ = -1;
  std::string problem_;
  std::vector<std::thread> threads_;
};

}  // namespace host

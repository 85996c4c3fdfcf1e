// Threads that write SVG pages to their files and parse each back while the caller asks the
// component for the next page. Only the writing and the parsing (libxml2, one document per
// call) run on the workers; the component stays on the caller's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

class SvgWriterPool {
 public:
  struct Outcome {
    int32_t written = 0;
    int32_t parsed = 0;
    int64_t bytes = 0;          // of the pages written
    int32_t problem_page = 0;   // the first page (in page order) with a problem; 0: none
    std::string problem;        // what it was
  };

  // `workers` threads (at least one).
  explicit SvgWriterPool(int workers);
  ~SvgWriterPool();
  SvgWriterPool(const SvgWriterPool&) = delete;
  SvgWriterPool& operator=(const SvgWriterPool&) = delete;

  // Queues page `page`'s SVG (as the component answered it) for `path`, waiting while the
  // queue is full; a worker converts it to UTF-8.
  void Write(int32_t page, std::u16string svg, std::string path);
  // Waits until every queued page is written and parsed.
  Outcome Finish();

 private:
  struct Job {
    int32_t page;
    std::u16string svg;
    std::string path;
  };
  void Work();
  void Note(int32_t page, const std::string& why);

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable room_ready_;
  std::deque<Job> queue_;
  size_t capacity_;
  int busy_ = 0;
  bool stopping_ = false;
  Outcome outcome_;
  std::vector<std::thread> threads_;
};

}  // namespace host

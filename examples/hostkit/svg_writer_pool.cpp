/*
 * Converts, writes and parses SVG pages on worker threads fed by a bounded queue. Write queues a
 * page, Work takes it through the steps without holding the lock, then adds the result to the
 * shared outcome, which Finish copies once nothing is queued or in progress.
 */
#include "hostkit/svg_writer_pool.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "hostkit/page_svg.h"
#include "hostkit/svg_check.h"

namespace host {
namespace {

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

SvgWriterPool::SvgWriterPool(int workers) : capacity_(static_cast<size_t>(std::max(workers, 1)) * 4) {
  // Must come before the first thread starts, since the workers call CheckSvg concurrently.
  PrepareSvgChecks();
  for (int i = 0; i < std::max(workers, 1); ++i) threads_.emplace_back([this] { Work(); });
}

SvgWriterPool::~SvgWriterPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void SvgWriterPool::Write(int32_t page, std::u16string svg, std::string path) {
  std::unique_lock<std::mutex> lock(mutex_);
  room_ready_.wait(lock, [this] { return queue_.size() < capacity_; });
  queue_.push_back(Job{page, std::move(svg), std::move(path)});
  lock.unlock();
  work_ready_.notify_one();
}

SvgWriterPool::Outcome SvgWriterPool::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  room_ready_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
  return outcome_;
}

// With the lock held.
void SvgWriterPool::Note(int32_t page, const std::string& why) {
  // Keeps the lowest page whatever order the workers finish in: after page 7, page 5 replaces it
  // and page 9 is ignored. Page numbers must start at 1, as 0 means no problem.
  if (outcome_.problem_page != 0 && outcome_.problem_page < page) return;
  outcome_.problem_page = page;
  outcome_.problem = why;
}

void SvgWriterPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Reached with an empty queue only when stopping, so the destructor lets queued pages finish
    // first.
    if (queue_.empty()) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();
    room_ready_.notify_all();
    std::string why;
    const std::string svg = Utf16ToUtf8(job.svg);
    const bool written = WriteWhole(job.path, svg);
    const bool parsed = written && CheckSvg(svg, &why);
    if (!written) why = "not written";
    lock.lock();
    --busy_;
    if (written) {
      ++outcome_.written;
      outcome_.bytes += static_cast<int64_t>(svg.size());
    }
    if (parsed) ++outcome_.parsed;
    // A page that was written but does not parse counts as written and is also noted as a problem.
    if (!why.empty()) Note(job.page, why);
    room_ready_.notify_all();
  }
}

}  // namespace host

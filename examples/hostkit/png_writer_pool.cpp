/*
 * Moves PNG encoding off the caller's thread through a bounded queue and recycles pixel buffers.
 * The caller gets a picture from TakeSpare, fills it and passes it to Write; a worker in Work
 * encodes it and puts it back among the spares. One mutex guards the queue, the spares and the
 * counters. work_ready_ wakes workers, while room_ready_ wakes callers waiting for a queue slot, a
 * spare or the end of the work.
 */
#include "hostkit/png_writer_pool.h"

#include <algorithm>
#include <utility>

namespace host {

PngWriterPool::PngWriterPool(int workers) : capacity_(static_cast<size_t>(std::max(workers, 1)) * 2) {
  for (int i = 0; i < std::max(workers, 1); ++i) threads_.emplace_back([this] { Work(); });
}

PngWriterPool::~PngWriterPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so that a worker cannot test its wait condition and then sleep through
    // the notification.
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

int PngWriterPool::DefaultWorkers() {
  const int hardware = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may answer 0 when it cannot tell, which the clamp raises to 1 worker; 6
  // hardware threads give 5 workers, 32 give 8.
  return std::clamp(hardware - 1, 1, 8);
}

void PngWriterPool::Write(Picture picture, std::string path, std::string label) {
  std::unique_lock<std::mutex> lock(mutex_);
  room_ready_.wait(lock, [this] { return queue_.size() < capacity_; });
  queue_.push_back(Job{std::move(picture), std::move(path), std::move(label), submitted_++});
  lock.unlock();
  work_ready_.notify_one();
}

Picture PngWriterPool::TakeSpare() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Once every slot of the queue and every worker has a picture of its own, the next one
  // waits for a written picture's buffer: a fresh one would cost more page faults on this
  // thread than the wait, which the queue would impose a moment later anyway.
  const auto in_flight = [this] { return !queue_.empty() || busy_ > 0; };
  if (spares_.empty() && pictures_ >= capacity_ + threads_.size() && in_flight()) {
    // Without the in_flight test this could wait forever once no worker holds a picture to give
    // back.
    room_ready_.wait(lock, [&] { return !spares_.empty() || !in_flight(); });
  }
  if (spares_.empty()) {
    ++pictures_;
    return Picture{};
  }
  Picture spare = std::move(spares_.back());
  spares_.pop_back();
  return spare;
}

int32_t PngWriterPool::Finish(std::string* first_problem) {
  std::unique_lock<std::mutex> lock(mutex_);
  room_ready_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
  if (problem_sequence_ >= 0) *first_problem = problem_;
  return written_;
}

std::chrono::steady_clock::time_point PngWriterPool::LastDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_done_;
}

void PngWriterPool::PrepareSpares(int width, int height) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    spare_pixels_ = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  }
  work_ready_.notify_all();
}

void PngWriterPool::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto spare_wanted = [this] { return spare_pixels_ > 0 && pictures_ < capacity_ + threads_.size(); };
  for (;;) {
    work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty() || spare_wanted(); });
    // An idle worker gets here only when stopping, so queued pictures are still written before the
    // threads end.
    if (queue_.empty() && !spare_wanted()) return;
    if (spare_wanted()) {
      // Counted before the lock is released, so that other workers do not prepare the same spare
      // while this one clears its memory.
      ++pictures_;
      const size_t pixels = spare_pixels_;
      lock.unlock();
      Picture spare;
      spare.pixels.assign(pixels, 0);
      lock.lock();
      spares_.push_back(std::move(spare));
      room_ready_.notify_all();
      continue;
    }
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();
    room_ready_.notify_all();
    std::string why;
    const bool written = WritePngFile(job.picture, job.path, &why);
    const auto done = std::chrono::steady_clock::now();
    lock.lock();
    --busy_;
    last_done_ = std::max(last_done_, done);
    spares_.push_back(std::move(job.picture));
    if (written) {
      ++written_;
    } else if (problem_sequence_ < 0 || job.sequence < problem_sequence_) {
      // Workers finish out of order: a failure of picture 4 replaces one already noted for picture
      // 7.
      problem_sequence_ = job.sequence;
      problem_ = job.label + ": " + why;
    }
    room_ready_.notify_all();
  }
}

}  // namespace host

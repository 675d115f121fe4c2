#pragma once
// A document written under a temporary name beside its own and renamed when complete,
// so that a failure (a full disk, a file-size limit, a reader gone) never leaves a
// half-written file under the name, and a file that was there stays as it was.
// What the stream writes goes in blocks to a thread of the file's own, which makes the
// system calls, so that the writing of a document of hundreds of megabytes overlaps the
// making of the rest. The document is synced before it gets its name, so its pages in
// the kernel's cache would serve nothing but that sync: where the file system takes
// them, the whole blocks go straight to the disk (O_DIRECT) from blocks aligned for it,
// and only the last, partial one through the cache.
#include <sys/types.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace rx {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes the temporary file beside `path`. Unless `replace` is set, a file already
  // under the name is refused with EEXIST, now and again at commit(). 0 or errno.
  int open(const std::filesystem::path& path, bool replace);
  std::FILE* file() const { return file_; }
  bool is_open() const { return file_ != nullptr; }
  // Writes what is buffered, syncs and closes the temporary file and gives it its
  // name: 0, or the errno of the first failure (of a write before it too), after which
  // the temporary file is gone.
  int commit();
  // Closes and removes the temporary file; the name is left as it was.
  void abandon();

 private:
  // Blocks of this size, a few of them: the stream waits for the thread only when it is
  // that far ahead, and the memory stays bounded whatever the document's length.
  static constexpr size_t kBlockSize = size_t{1} << 20;
  static constexpr unsigned kBlocks = 4;

  // The stream writes through here: `data` is copied into the block being filled, and
  // full blocks are handed to the thread. A short count, with errno, once the thread has
  // failed: the stream is then marked failed.
  static ssize_t write_through(void* cookie, const char* data, size_t size);
  // The thread's loop: writes each block handed over, in order, and starts the kernel's
  // write-back as it goes; after a failure it only takes the blocks back.
  void write_blocks();
  // Hands the block being filled over (when it holds anything) and waits for a free
  // block; returns the thread's first failure, or 0.
  int hand_over();
  // On the thread: the writes from now on go through the kernel's cache.
  void use_cache();
  // Ends the thread once it has written what was handed over (or, with `discard`, at
  // once); returns its first failure.
  int stop(bool discard);

  std::FILE* file_ = nullptr;
  int fd_ = -1;
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  bool replace_ = false;

  // Aligned for direct writes (to the largest logical block size file systems use).
  static constexpr size_t kBlockAlignment = 4096;
  struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
  };

  // Owned by the stream's side: the block being filled is blocks_[handed_ % kBlocks].
  std::array<std::unique_ptr<char[], FreeBlock>, kBlocks> blocks_;
  size_t filled_ = 0;
  int seen_failure_ = 0;  // the thread's failure, once the stream has been told of it
  // Owned by the thread.
  bool direct_ = false;  // the descriptor writes past the cache
  off_t written_ = 0;
  off_t flushed_to_ = 0;
  // Shared, under mutex_: blocks handed over and blocks written (counts, so that a block
  // is free while handed_ - done_ < kBlocks), their sizes, the end and the failure.
  std::mutex mutex_;
  std::condition_variable block_handed_;
  std::condition_variable block_done_;
  unsigned handed_ = 0;
  unsigned done_ = 0;
  std::array<size_t, kBlocks> sizes_{};
  bool stopping_ = false;
  bool discard_ = false;
  int failure_ = 0;
  std::thread writer_;
};

}  // namespace rx

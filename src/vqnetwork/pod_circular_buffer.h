// Fixed-capacity ring of plain elements. It takes no lock: every owner calls it under its own
// mutex. write() stores as much as fits and never overwrites unread elements; read() takes as
// much as is stored. The empty and full flags tell the two meanings of read == write apart.
#pragma once

#include <string.h>

namespace JZ {
namespace network {

template <typename T>
class PodCircularBuffer {
 public:
  explicit PodCircularBuffer(int capacity)
      : empty_(true), full_(false), storage_(new T[capacity]), capacity_(capacity), read_(0),
        write_(0) {}
  virtual ~PodCircularBuffer() { delete[] storage_; }

  PodCircularBuffer(const PodCircularBuffer&) = delete;
  PodCircularBuffer& operator=(const PodCircularBuffer&) = delete;

  // Stores up to n elements; returns how many were stored.
  int write(const T* source, int n) {
    if (n <= 0 || full_) return 0;
    empty_ = false;
    int copied;
    if (read_ <= write_) {
      // Free space: from write to the end of storage, then from the start up to read.
      const int tail = capacity_ - write_;
      if (n < tail) {
        copy_in(write_, source, n);
        write_ += n;
        return n;
      }
      copy_in(write_, source, tail);
      int head = n - tail;
      if (head > read_) head = read_;
      copy_in(0, source + tail, head);
      write_ = head;
      copied = tail + head;
    } else {
      const int run = read_ - write_;
      if (n < run) {
        copy_in(write_, source, n);
        write_ += n;
        return n;
      }
      copy_in(write_, source, run);
      write_ = read_;
      copied = run;
    }
    full_ = (write_ == read_);
    return copied;
  }

  // Takes up to n elements into destination; returns how many were taken.
  int read(T* destination, int n) {
    if (n <= 0 || empty_) return 0;
    full_ = false;
    int taken;
    if (read_ < write_) {
      taken = write_ - read_;
      if (n < taken) taken = n;
      copy_out(destination, read_, taken);
      read_ += taken;
    } else {
      const int run = capacity_ - read_;
      if (n < run) {
        copy_out(destination, read_, n);
        read_ += n;
        taken = n;
      } else {
        copy_out(destination, read_, run);
        int head = n - run;
        if (head > write_) head = write_;
        copy_out(destination + run, 0, head);
        read_ = head;
        taken = run + head;
      }
    }
    empty_ = (read_ == write_);
    return taken;
  }

  int used() const {
    if (empty_) return 0;
    if (full_) return capacity_;
    if (read_ < write_) return write_ - read_;
    return capacity_ - read_ + write_;
  }

  int free_space() const { return capacity_ - used(); }
  int capacity() const { return capacity_; }
  bool empty() const { return empty_; }
  bool full() const { return full_; }

  void clear() {
    read_ = 0;
    write_ = 0;
    empty_ = true;
    full_ = false;
  }

  // For tests of the wrap-around: place both positions at pos with the ring empty.
  void reset_positions(int pos) {
    clear();
    read_ = pos;
    write_ = pos;
  }

 private:
  void copy_in(int at, const T* source, int n) {
    if (n > 0) memcpy(storage_ + at, source, sizeof(T) * n);
  }
  void copy_out(T* destination, int at, int n) const {
    if (n > 0) memcpy(destination, storage_ + at, sizeof(T) * n);
  }

  bool empty_;
  bool full_;
  T* storage_;
  int capacity_;
  int read_;
  int write_;
};

}  // namespace network
}  // namespace JZ

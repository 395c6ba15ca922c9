/*
 * Holds back opens of one path with fanotify permission events: the constructor marks the path and
 * starts a thread that answers each event with an allow, and the destructor wakes that thread
 * through an eventfd and joins it. An opener stays blocked in the kernel until its answer is
 * written, so the callback has finished before that open returns.
 */
#include "tests/support/OpenWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <unistd.h>

namespace Kestrava::Tests {

OpenWatch::OpenWatch(const std::wstring& path, std::function<void()> opened, int at)
    : watch_(fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC)),
      stop_(eventfd(0, EFD_CLOEXEC)),
      at_(at) {
  if (!watch_ || !stop_ ||
      fanotify_mark(watch_.get(), FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, nativePath(path).c_str()) != 0) {
    return;
  }
  answering_ = std::thread([this, opened = std::move(opened)] { answer(opened); });
}

OpenWatch::~OpenWatch() {
  if (!answering_.joinable()) return;
  const uint64_t one = 1;
  EXPECT_EQ(write(stop_.get(), &one, sizeof one), ssize_t(sizeof one));
  answering_.join();
}

void OpenWatch::answer(const std::function<void()>& opened) const {
  int opening = 0;
  for (;;) {
    pollfd waits[] = {{.fd = watch_.get(), .events = POLLIN}, {.fd = stop_.get(), .events = POLLIN}};
    if (poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN)) return;
    alignas(fanotify_event_metadata) char events[4096];
    ssize_t size = read(watch_.get(), events, sizeof events);
    for (auto* event = reinterpret_cast<fanotify_event_metadata*>(events); FAN_EVENT_OK(event, size);
         event = FAN_EVENT_NEXT(event, size)) {
      // Counted across reads: with `at` 2, the first opening is allowed at once and the second
      // waits for the callback.
      if (++opening == at_) opened();
      const fanotify_response allow{.fd = event->fd, .response = FAN_ALLOW};
      EXPECT_EQ(write(watch_.get(), &allow, sizeof allow), ssize_t(sizeof allow));
      // Each event brings a descriptor of its own, which the receiver has to close.
      close(event->fd);
    }
  }
}

}  // namespace Kestrava::Tests

/*
 * Measures the peak resident memory of a stretch of work from /proc. StartPeakWindow trims the
 * allocator, resets the peak through clear_refs and records the resident size at that moment.
 * PeakSinceStart later reads the peak. Both read /proc/self/status through StatusKilobytes, which
 * looks up one field's line and returns -1 when the file or the field cannot be read.
 */
#include "bench/peak_memory.h"

#include <malloc.h>

#include <QByteArray>
#include <QFile>

namespace bench {
namespace {

constexpr double kKilobytesPerMegabyte = 1024.0;

// The value in kB of the /proc/self/status line `field` ("VmHWM"), or -1.
double StatusKilobytes(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray prefix = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith(prefix)) continue;
    bool ok = false;
    // A line reads like "VmHWM:   123456 kB": the text after the colon is trimmed and split on
    // spaces, and its first piece, 123456, is the value. A first piece that is not a number gives
    // -1, as a missing field does.
    const double kb = line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble(&ok);
    return ok ? kb : -1;
  }
  return -1;
}

}  // namespace

MemoryMark StartPeakWindow() {
  MemoryMark mark;
  malloc_trim(0);
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  // Exactly one byte must be written and flushed. Any shortfall ends the window with the file's
  // error string, so the caller never reads a peak that was not reset.
  if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1 || !clear.flush()) {
    mark.error = QStringLiteral("cannot reset the peak through /proc/self/clear_refs: %1").arg(clear.errorString());
    return mark;
  }
  clear.close();
  const double kb = StatusKilobytes("VmRSS");
  if (kb < 0) {
    mark.error = QStringLiteral("cannot read VmRSS from /proc/self/status");
    return mark;
  }
  mark.ok = true;
  // kB over 1024: 204800 kB reads as 200.0 MB.
  mark.residentMb = kb / kKilobytesPerMegabyte;
  return mark;
}

double PeakSinceStart() {
  const double kb = StatusKilobytes("VmHWM");
  // A failed read stays negative, so callers can tell it from a real peak.
  return kb < 0 ? -1 : kb / kKilobytesPerMegabyte;
}

}  // namespace bench

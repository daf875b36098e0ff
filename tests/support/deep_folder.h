#pragma once
// A chain of nested folders whose innermost path has an exact length, up to
// and past the system's limit for a path (PATH_MAX). It is built, read and
// removed relative to open folder descriptors (mkdirat, openat, unlinkat),
// never through its whole path, so that none of that depends on the path
// fitting; removing it takes whatever a test left inside.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

// The names in the open folder `folder`, sorted, without "." and "..".
inline std::vector<std::string> NamesAt(int folder) {
  std::vector<std::string> names;
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Removes everything inside the open folder `folder`; false if anything stays.
inline bool RemoveContentsAt(int folder) {
  bool removed = true;
  for (const std::string& name : NamesAt(folder)) {
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      removed = false;
    } else if (S_ISDIR(info.st_mode)) {
      const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      removed = inner >= 0 && RemoveContentsAt(inner) && removed;
      if (inner >= 0) close(inner);
      removed = unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && removed;
    } else {
      removed = unlinkat(folder, name.c_str(), 0) == 0 && removed;
    }
  }
  return removed;
}

class DeepFolder {
 public:
  // Builds the chain inside the existing folder `base` (an absolute path
  // without a trailing separator) until the innermost folder's path is
  // `length` bytes long.
  DeepFolder(const QString& base, qsizetype length) : path_(QFile::encodeName(base)) {
    const int top = open(path_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return;
    folders_.push_back(top);
    qsizetype left = length - path_.size();
    while (left >= 2) {
      // A separator and a name; what is left after it is never a lone byte,
      // which could not hold both.
      qsizetype nameLength = std::min(left - 1, kLongestName);
      if (left - 1 - nameLength == 1) --nameLength;
      const QByteArray name(nameLength, 'd');
      if (mkdirat(folders_.back(), name.constData(), 0700) != 0) return;
      names_.push_back(name);
      const int inner = openat(folders_.back(), name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (inner < 0) return;
      folders_.push_back(inner);
      path_ += '/' + name;
      left -= nameLength + 1;
    }
    built_ = left == 0;
  }
  ~DeepFolder() { (void)Remove(); }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  // True when the chain stands with the length asked for.
  bool ok() const { return built_; }
  // The innermost folder's path.
  QString path() const { return QFile::decodeName(path_); }
  // The names in the innermost folder, sorted.
  std::vector<std::string> names() const { return built_ ? NamesAt(folders_.back()) : std::vector<std::string>{}; }

  // The content of the file `name` in the innermost folder; empty when it
  // cannot be read.
  QByteArray read(const QByteArray& name) const {
    if (!built_) return {};
    const int fd = openat(folders_.back(), name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray content;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, n);
    close(fd);
    return n == 0 ? content : QByteArray();
  }

  // Removes the chain with everything in it; true when nothing of it stays.
  bool Remove() {
    bool removed = true;
    // A folder made but not opened (the build stopped there).
    if (!folders_.empty() && names_.size() == folders_.size()) {
      removed = unlinkat(folders_.back(), names_.back().constData(), AT_REMOVEDIR) == 0;
      names_.pop_back();
    }
    while (folders_.size() > 1) {
      removed = RemoveContentsAt(folders_.back()) && removed;
      close(folders_.back());
      folders_.pop_back();
      removed = unlinkat(folders_.back(), names_.back().constData(), AT_REMOVEDIR) == 0 && removed;
      names_.pop_back();
    }
    if (!folders_.empty()) close(folders_.back());
    folders_.clear();
    built_ = false;
    return removed;
  }

 private:
  static constexpr qsizetype kLongestName = 200;

  QByteArray path_;
  std::vector<int> folders_;     // the base, then each folder of the chain, open
  std::vector<QByteArray> names_;  // each folder's name in the one before
  bool built_ = false;
};

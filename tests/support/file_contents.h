#pragma once
// Reading and writing a whole file in tests.

#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes, or an empty array when it cannot be read.
inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Creates or replaces the file with `bytes`; false when that fails.
inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

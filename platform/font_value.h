#pragma once
// A font as the controls and layouts store it: name, size in points, weight
// (100..900, 400 normal, 700 bold), italic, underline, strikethrough and the
// character set (0 ANSI, 2 symbol). It can be held in a QVariant.

#include <QMetaType>
#include <QString>
#include <cstdint>

namespace platform {

struct FontValue {
  QString name;
  float size = 8.25f;  // points
  std::int16_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  std::int16_t charset = 0;

  friend bool operator==(const FontValue&, const FontValue&) = default;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::FontValue)
